import { useLayoutEffect, useRef } from "react";

/** The latest value, for callbacks that must keep one identity across renders (memoised rows). */
export function useLatest<T>(value: T) {
  const ref = useRef(value);
  useLayoutEffect(() => {
    ref.current = value;
  });
  return ref;
}
