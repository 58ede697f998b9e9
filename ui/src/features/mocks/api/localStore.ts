// The view's local-storage keys. A storage that fails to read or write is ignored.

export const SELECTED_SERVER_KEY = "quorvelin_mock_selected_server";
/** The store text that could not be read, kept so that nothing of it is lost. */
export const STORE_BACKUP_KEY = "quorvelin_mock_store_backup";

export function readLocal(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

/** True when the text was written. */
export function writeLocal(key: string, text: string): boolean {
  try {
    localStorage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}
