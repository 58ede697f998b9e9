import { useNavigate } from "react-router-dom";
import { Button } from "@/ui";

export function NotFoundPage() {
  const navigate = useNavigate();
  return (
    <div className="panel-screen">
      <div className="panel-card">
        <h1>Page not found</h1>
        <p>Sorry, we couldn’t find the page you’re looking for.</p>
        <div className="panel-actions">
          <Button size="lg" onClick={() => navigate(-1)}>
            Go back
          </Button>
          <Button size="lg" variant="ghost">
            Contact support <span aria-hidden="true">→</span>
          </Button>
        </div>
      </div>
    </div>
  );
}
