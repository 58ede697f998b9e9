import { describe, expect, it } from "vitest";
import { csharpString, doubleQuoted, jsSingleQuoted, shellQuote } from "./literals";

// Each value is written as its language reads it back; the run tests check the round trip for real.
describe("quoting every value for its language", () => {
  it.each([
    ["single quote", "it's", `'it'\\''s'`, `'it\\'s'`, `"it's"`],
    ["double quote", 'say "hi"', `'say "hi"'`, `'say "hi"'`, `"say \\"hi\\""`],
    ["command substitution", "$(rm -rf ~)", `'$(rm -rf ~)'`, `'$(rm -rf ~)'`, `"$(rm -rf ~)"`],
    ["backticks", "`id`", "'`id`'", "'`id`'", '"`id`"'],
    ["backslashes", "C:\\new\\x", `'C:\\new\\x'`, `'C:\\\\new\\\\x'`, `"C:\\\\new\\\\x"`],
    ["backslash before a quote", `\\"`, `'\\"'`, `'\\\\"'`, `"\\\\\\""`],
    ["newlines", "a\nb\r\n", "'a\nb\r\n'", `'a\\nb\\r\\n'`, `"a\\nb\\r\\n"`],
    ["non-ASCII text", "café ✓ 日本", "'café ✓ 日本'", "'café ✓ 日本'", '"café ✓ 日本"'],
  ])("%s", (_, value, shell, jsSingle, double) => {
    expect(shellQuote(value)).toBe(shell);
    expect(jsSingleQuoted(value)).toBe(jsSingle);
    expect(doubleQuoted(value)).toBe(double);
    expect(csharpString(value)).toBe(double);
  });

  it("C# escapes the characters it ends lines at", () => {
    expect(csharpString("a\u2028b\u2029c\u0085")).toBe('"a\\u2028b\\u2029c\\u0085"');
  });

  it.each(["it's", "\\'", "a\u2028b", "\0", "$(x) `y` \"z\""])("JavaScript reads %j back as written", (value) => {
    expect(new Function(`return ${jsSingleQuoted(value)};`)()).toBe(value);
  });
});
