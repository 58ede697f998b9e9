// @vitest-environment jsdom
import { afterEach, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import type { ResponseRecord } from "@/features/sending";
import { newRequestTemplate, type HttpRequest } from "@/features/workspace";
import { TooltipProvider } from "@/ui";
import { RequestEditor } from "../RequestEditor";

afterEach(cleanup);

const unauthorized = { status: 401, statusText: "Unauthorized", headers: {}, body: "", error: null } as unknown as ResponseRecord;

function setup() {
  const created: [string, string, string | undefined][] = [];
  function Host() {
    const [request, setRequest] = useState<HttpRequest>({ ...newRequestTemplate(), url: "https://api.test/users/42", bodyType: "none" });
    return (
      <TooltipProvider>
        <RequestEditor
          request={request}
          response={unauthorized}
          onRequestChange={setRequest}
          onSend={() => {}}
          onSave={() => {}}
          loading={false}
          cookieJar={[]}
          availableVariables={{ userId: { value: "7", folderId: "f1", id: "v1", source: "folder", secret: false } }}
          globalVariables={[{ id: "g1", key: "BaseURL", value: "https://old.test", enabled: false }]}
          activeCollectionId="c1"
          onVariableCreate={(collectionId, name, value) => created.push([collectionId, name, value])}
        />
      </TooltipProvider>
    );
  }
  render(<Host />);
  return { created, user: userEvent.setup() };
}

it("the AI tab diagnoses the request with its last response and extracts values into new globals", async () => {
  const { created, user } = setup();
  await user.click(screen.getByRole("tab", { name: /^AI/ }));
  expect(screen.getByRole("button", { name: /^Diagnosticar requisição/ }).textContent).toContain("2 ponto(s) de atenção");

  await user.click(screen.getByRole("button", { name: /^Extrair variáveis/ }));
  // A disabled global takes its name in any case, and the folder's userId holds another value.
  expect((screen.getByLabelText("Nome para URL") as HTMLInputElement).value).toBe("baseUrl2");
  expect((screen.getByLabelText("Nome para URL · /42") as HTMLInputElement).value).toBe("userId2");
  await user.click(screen.getByRole("button", { name: "Aplicar 2" }));

  expect(created).toEqual([
    ["c1", "baseUrl2", "https://api.test"],
    ["c1", "userId2", "42"],
  ]);
  expect((screen.getByLabelText("Request URL") as HTMLInputElement).value).toBe("{{baseUrl2}}/users/{{userId2}}");
});
