// Builds the development interface once for the whole browser run; every test file serves it.
import { rmSync } from "node:fs";
import { DEV_UI_DIR, buildDevInterfaceInto } from "./devBuild";

export default async function setup(): Promise<() => void> {
  const outDir = await buildDevInterfaceInto();
  process.env[DEV_UI_DIR] = outDir;
  return () => rmSync(outDir, { recursive: true, force: true });
}
