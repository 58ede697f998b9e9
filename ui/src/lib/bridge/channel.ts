// An ordered channel: a command argument that the back end answers with numbered messages.
// Frames may arrive out of order; each message is delivered once, in index order, and the end
// marker (carrying the index after the last message) closes the channel only once every message
// before it was delivered.

export class OrderedChannel<T = unknown> {
  private nextIndex = 0;
  private readonly held = new Map<number, T>();
  private endIndex: number | null = null;
  private closed = false;

  constructor(
    readonly id: number,
    private readonly onMessage: (message: T) => void,
    private readonly onClose: () => void = () => {},
  ) {}

  get isClosed(): boolean {
    return this.closed;
  }

  receive(index: number, message: T): void {
    if (this.closed || !Number.isSafeInteger(index) || index < this.nextIndex || this.held.has(index)) return;
    if (this.endIndex !== null && index >= this.endIndex) return;
    this.held.set(index, message);
    this.flush();
  }

  end(index: number): void {
    if (this.closed || this.endIndex !== null || !Number.isSafeInteger(index) || index < this.nextIndex) return;
    this.endIndex = index;
    for (const held of this.held.keys()) if (held >= index) this.held.delete(held);
    this.flush();
  }

  /** How the channel travels as a command argument. */
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }

  private flush(): void {
    while (this.held.has(this.nextIndex)) {
      const message = this.held.get(this.nextIndex) as T;
      this.held.delete(this.nextIndex);
      this.nextIndex += 1;
      try {
        this.onMessage(message);
      } catch (error) {
        console.error(`Channel ${this.id} handler failed:`, error);
      }
    }
    if (this.endIndex !== null && this.nextIndex === this.endIndex) {
      this.closed = true;
      this.onClose();
    }
  }
}
