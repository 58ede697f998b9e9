// Test support: the cloud request function and the user store, to build one against a stand-in.
export { createApiRequest } from "./api/apiClient";
export { UserStore } from "./model/storedUser";
