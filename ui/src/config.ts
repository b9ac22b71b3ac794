// The settings record as the host sends it, generated from the program's declaration of the
// fields (see scripts/generate-declarations.mjs).
export type { Config } from './generated/declarations';
