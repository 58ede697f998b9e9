// Offers a file made in memory as a download: a temporary address, a link to it, a click, released.
import type { ExportFile } from "../model/exportFile";

export function downloadFile(file: ExportFile): void {
  const address = URL.createObjectURL(new Blob([file.text], { type: file.type }));
  const link = document.createElement("a");
  link.href = address;
  link.download = file.name;
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(address);
}
