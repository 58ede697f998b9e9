import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { moveTokenToSessionStorage } from "@/lib/bridge/bootstrap";
import "@fontsource-variable/geist";
import "@fontsource/jetbrains-mono/400.css";
import "@fontsource/jetbrains-mono/500.css";
import "@fontsource/jetbrains-mono/600.css";
import "@/ui/global.css";

// Before anything can read the address: the browser carrier's secret leaves it at once.
moveTokenToSessionStorage(window.location, window.history, window.sessionStorage);

// The web view's own context menu never shows; components open their own from this event.
document.addEventListener("contextmenu", (event) => event.preventDefault());

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
