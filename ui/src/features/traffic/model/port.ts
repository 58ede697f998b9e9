// The proxy's port as the screen starts with it.

export const DEFAULT_PROXY_PORT = 8888;
