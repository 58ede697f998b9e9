// The silent installation each time the workbench opens: check, install at once, restart.
import { updater as pageUpdater, type Updater } from "./updater";

/** Resolves "failed" when an offer was found and could not be installed (the workbench says so). */
export async function runAutomaticInstall(updater: Updater = pageUpdater): Promise<"none" | "failed"> {
  if (!(await updater.updatesEnabled())) return "none";
  let offer;
  try {
    offer = await updater.check();
  } catch (error) {
    console.error("[Updater] Failed to check for updates", error);
    return "none";
  }
  // An installation already under way (the dialog's, or this one started twice) is no failure.
  if (!offer || updater.isInstalling()) return "none";
  try {
    await updater.installAndRestart(offer);
    return "none";
  } catch (error) {
    console.error("Failed to install update", error);
    return "failed";
  }
}
