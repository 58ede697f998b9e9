export interface CloudStandin {
  /** The base address the interface appends endpoint paths to ("http://127.0.0.1:PORT/api/v1"). */
  apiUrl: string;
  origin: string;
  close(): Promise<void>;
}

export function startCloudStandin(options?: { port?: number; host?: string }): Promise<CloudStandin>;
