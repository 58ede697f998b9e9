// The places of the screens that come later, each with the inputs the workbench will hand it.
import { NotAvailable } from "./NotAvailable";

export function MocksView() {
  return <NotAvailable title="Mocks" />;
}
