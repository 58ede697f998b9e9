import { TitleBar } from "./TitleBar";

export function WorkbenchPage() {
  return (
    <div className="workbench">
      <TitleBar />
      <main className="workbench-body" />
    </div>
  );
}
