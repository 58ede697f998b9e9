// The package ships no types; tests use only its whole-log check.
declare module "har-validator" {
  export function har(data: unknown): Promise<unknown>;
}
