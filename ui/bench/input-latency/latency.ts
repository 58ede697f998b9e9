// Input latency as a user feels it: from a keydown's time stamp to the end of the next frame (the
// task that follows the frame's animation callbacks, style, layout and paint). Event Timing adds
// the browser's own count of keystrokes whose handling took 16 ms or more.

export interface LatencyRecord {
  keys: number[];
  slowEvents: number;
}

export function recordInputLatency(): LatencyRecord {
  const record: LatencyRecord = { keys: [], slowEvents: 0 };
  const afterFrame = new MessageChannel();
  const pending: number[] = [];
  afterFrame.port1.onmessage = () => {
    const now = performance.now();
    for (const start of pending.splice(0)) record.keys.push(now - start);
  };
  document.addEventListener(
    "keydown",
    (event) => {
      if (pending.push(event.timeStamp) === 1) requestAnimationFrame(() => afterFrame.port2.postMessage(0));
    },
    { capture: true },
  );
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (entry.name === "keydown" || entry.name === "keypress") record.slowEvents++;
  }).observe({ type: "event", durationThreshold: 16, buffered: true } as PerformanceObserverInit);
  return record;
}
