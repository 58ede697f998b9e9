// The workspace's cookie jar: parsing Set-Cookie, matching and the Cookie header; and its hand editor.
export * from "./model/jar";
export { CookieManagerDialog, type CookieManagerDialogProps } from "./components/CookieManagerDialog";
