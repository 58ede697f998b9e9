// The response tab and body mode the user chose. They outlive one viewer, so they stay when
// another request tab (with a viewer of its own) becomes active.
import { create } from "zustand";
import { tabForNewResponse, type BodyMode, type ResponseTab } from "../model/tabs";

interface ViewerChoices {
  tab: ResponseTab;
  bodyMode: BodyMode;
  chooseTab(tab: ResponseTab): void;
  chooseBodyMode(mode: BodyMode): void;
  /** A viewer shows another response than before. */
  responseShown(hasEvents: boolean): void;
}

export const useViewerChoices = create<ViewerChoices>((set) => ({
  tab: "body",
  bodyMode: "pretty",
  chooseTab: (tab) => set({ tab }),
  chooseBodyMode: (bodyMode) => set({ bodyMode }),
  responseShown: (hasEvents) => set((current) => ({ tab: tabForNewResponse(current.tab, hasEvents) })),
}));
