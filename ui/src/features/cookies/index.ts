// The workspace's cookie jar: parsing Set-Cookie, matching and the Cookie header.
export * from "./model/jar";
