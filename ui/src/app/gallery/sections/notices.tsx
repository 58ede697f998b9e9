// The bar shown once the back end dropped live events for a page that fell behind; Dismiss
// hides it until more are dropped.
import { useState } from "react";
import { Button } from "@/ui";
import { createDroppedEvents } from "../../droppedEvents";
import { DroppedEventsNotice } from "../../DroppedEventsNotice";

export const title = "Notices";

export function Section() {
  const [store] = useState(() => {
    const dropped = createDroppedEvents();
    dropped.add(1834);
    return dropped;
  });
  return (
    <div>
      <DroppedEventsNotice store={store} watch={false} />
      <Button size="sm" variant="outline" onClick={() => store.add(250)}>
        Drop 250 more
      </Button>
    </div>
  );
}
