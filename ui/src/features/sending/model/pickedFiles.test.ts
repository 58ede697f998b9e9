import { describe, expect, it, vi } from "vitest";
import { request, row } from "@/features/variables/testing";
import type { KeyValuePair } from "@/features/workspace";
import { fakeBridge } from "../testing";
import { bytesToBase64, MAX_PICKED_FILE_BYTES } from "./pickedFiles";
import { sendRequest } from "./pipeline";

const fileRow = (key: string, file: File | null, enabled = true): KeyValuePair & { file: File | null } => ({
  ...row(key, file?.name ?? "", enabled),
  type: "file",
  file,
});

describe("picked files", () => {
  it.each([0, 1, 2, 3, 3 * 8192 - 1, 3 * 8192, 3 * 8192 + 1, 100_000])("encodes %i bytes as standard Base64", (length) => {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 37) % 256);
    expect(bytesToBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });

  it("sends an enabled form-data file row's bytes, name and type, and never the File itself", async () => {
    const fake = fakeBridge();
    const picked = new File([new Uint8Array([0, 255, 10, 13])], "photo.png", { type: "image/png" });
    const held = request({
      method: "POST",
      bodyType: "form-data",
      bodyParams: [row("name", "Ana"), fileRow("avatar", picked), fileRow("off", picked, false), fileRow("empty", null)],
    });
    await sendRequest(held, [], {}, { bridge: fake.bridge });
    const [avatar, off, empty] = fake.sent[0].bodyParams.slice(1);
    expect(avatar).toEqual({ id: "row-avatar", key: "avatar", value: "photo.png", enabled: true, type: "file", fileContent: "AP8KDQ==", fileContentType: "image/png" });
    for (const unsent of [off, empty]) {
      expect(unsent).not.toHaveProperty("file");
      expect(unsent).not.toHaveProperty("fileContent");
    }
  });

  it("reads no file for another body type", async () => {
    const fake = fakeBridge();
    const picked = new File(["x"], "a.txt");
    const read = vi.spyOn(picked, "arrayBuffer");
    await sendRequest(request({ method: "POST", bodyType: "x-www-form-urlencoded", bodyParams: [fileRow("a", picked)] }), [], {}, { bridge: fake.bridge });
    expect(read).not.toHaveBeenCalled();
    expect(fake.sent[0].bodyParams[0]).not.toHaveProperty("fileContent");
  });

  it("a file above the bound is not read or sent: the send ends with the File Error record", async () => {
    const fake = fakeBridge();
    const huge = { name: "huge.bin", size: MAX_PICKED_FILE_BYTES + 1, type: "", arrayBuffer: vi.fn() } as unknown as File;
    const held = request({ url: "https://api.test/up", method: "POST", bodyType: "form-data", bodyParams: [fileRow("big", huge)] });
    const response = await sendRequest(held, [], {}, { bridge: fake.bridge });
    expect(response).toMatchObject({ status: 0, statusText: "Error", error: "File Error: huge.bin is larger than 64 MiB", url: "https://api.test/up" });
    expect(fake.sent).toEqual([]);
    expect(huge.arrayBuffer).not.toHaveBeenCalled();
  });
});
