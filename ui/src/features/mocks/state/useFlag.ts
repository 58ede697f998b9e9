// A mark that clears itself: the tick after a copy, the "Not plain JSON" warning.
import { useCallback, useEffect, useState } from "react";

export function useFlag(durationMs: number): [boolean, () => void] {
  const [on, setOn] = useState(false);
  useEffect(() => {
    if (!on) return;
    const timer = setTimeout(() => setOn(false), durationMs);
    return () => clearTimeout(timer);
  }, [on, durationMs]);
  return [on, useCallback(() => setOn(true), [])];
}
