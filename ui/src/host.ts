// The only way the pages reach the host. Each platform defines the bridge on the
// window (under HOST_BRIDGE_GLOBAL) before any page script runs; tests define a fake.
// What may be said through it (the commands with their arguments and answers,
// the events with their payloads) is generated from the program's declaration.
import type {
  CommandArguments,
  CommandName,
  CommandResults,
  EventName,
  EventPayloads,
  PageCommands,
} from './generated/declarations';
import { HOST_BRIDGE_GLOBAL } from './generated/declarations';

export interface HostEvent<T> {
  event: string;
  payload: T;
}

interface HostBridge {
  label: string;
  /** A sentence the host wants the user to read (for example what the session
   * keeps it from doing); absent or empty when there is none. */
  notice?: string;
  /** Texts the host words for its own system, by name; the pages' own words
   * stand wherever it gives none. */
  wording?: Readonly<Record<string, unknown>>;
  /** Refused with the command's error text itself (the bridge makes every refusal a string). */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Returns the function that detaches the handler; the pages keep theirs for good. */
  listen(event: string, handler: (event: HostEvent<unknown>) => void): () => void;
  /** Only where the host paints the overlay's grid itself: takes the picture the page shows. */
  showPicture?(picture: unknown): void;
}

/** The bridge, or undefined before the host has defined it. */
function definedBridge(): HostBridge | undefined {
  return (window as unknown as Record<string, HostBridge | undefined>)[HOST_BRIDGE_GLOBAL];
}

function bridge(): HostBridge {
  const host = definedBridge();
  if (!host) throw new Error('The Zentrivo host bridge is missing');
  return host;
}

export function windowLabel(): string {
  return bridge().label;
}

export function hostNotice(): string {
  const notice = bridge().notice;
  return typeof notice === 'string' ? notice : '';
}

/** The host's text of that name, or the page's own words where it has none. Safe
 * before the bridge exists, so section texts may be worded when modules load. */
export function hostWording(name: string, ownWords: string): string {
  const wording = definedBridge()?.wording;
  const text = wording && Object.prototype.hasOwnProperty.call(wording, name) ? wording[name] : undefined;
  return typeof text === 'string' && text !== '' ? text : ownWords;
}

/** The host's channel for the overlay's picture, or null where the page draws it itself. */
export function pictureChannel<T>(): ((picture: T) => void) | null {
  const host = bridge();
  return typeof host.showPicture === 'function' ? (picture) => host.showPicture?.(picture) : null;
}

/** A command without arguments is called with its name alone. */
type ArgumentList<C extends CommandName> = CommandArguments[C] extends Record<string, never>
  ? []
  : [args: CommandArguments[C]];

/** Calls a command the page of that window is declared to call; refused with the error text. */
export type PageInvoke<Label extends keyof PageCommands> = <C extends PageCommands[Label]>(
  command: C,
  ...args: ArgumentList<C>
) => Promise<CommandResults[C]>;

function invoke<C extends CommandName>(command: C, ...args: ArgumentList<C>): Promise<CommandResults[C]> {
  return bridge().invoke(command, args[0] ?? {}) as Promise<CommandResults[C]>;
}

/** The page's `invoke`, narrowed to the commands its window is declared to call. */
export function pageInvoke<Label extends keyof PageCommands>(): PageInvoke<Label> {
  return invoke;
}

export function listen<E extends EventName>(event: E, handler: (payload: EventPayloads[E]) => void): void {
  bridge().listen(event, (e) => handler(e.payload as EventPayloads[E]));
}
