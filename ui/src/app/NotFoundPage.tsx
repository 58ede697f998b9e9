import { useNavigate } from "react-router-dom";
import { Button } from "@/ui";
import { PanelScreen, panelGhostButton } from "./PanelScreen";

export function NotFoundPage() {
  const navigate = useNavigate();
  return (
    <PanelScreen
      title="Page not found"
      actions={
        <>
          <Button size="lg" onClick={() => navigate(-1)}>
            Go back
          </Button>
          <Button size="lg" variant="ghost" className={panelGhostButton}>
            Contact support <span aria-hidden="true">→</span>
          </Button>
        </>
      }
    >
      Sorry, we couldn’t find the page you’re looking for.
    </PanelScreen>
  );
}
