import { TitleBar } from "../workbench/TitleBar";

export function Component() {
  return (
    <div className="workbench">
      <TitleBar />
      <main className="workbench-body" />
    </div>
  );
}
