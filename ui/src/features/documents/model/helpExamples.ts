// The examples of the Markdown guide, each shown as written.
export interface HelpExample {
  label: string;
  text: string;
}

export const HELP_EXAMPLES: readonly HelpExample[] = [
  { label: "Headers", text: "# H1\n## H2\n### H3" },
  { label: "Emphasis", text: "**Bold**\n*Italic*\n~~Strikethrough~~" },
  { label: "Lists", text: "- Item 1\n- Item 2\n\n1. First\n2. Second" },
  { label: "Links & Images", text: "[Link Text](url)\n![Alt Text](imageUrl)" },
  { label: "Code", text: '`Inline Code`\n\n```js\nconsole.log("Block");\n```' },
  { label: "Blockquote", text: "> This is a quote" },
  { label: "Task List", text: "- [x] Done\n- [ ] To Do" },
  { label: "Table", text: "| Head | Head |\n| --- | --- |\n| Cell | Cell |" },
];
