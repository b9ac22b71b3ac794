// Writes what the pages share with the program, read from the program's own declarations, so
// that each fact has one written copy:
//   src/config/config_fields.h   the settings fields: the `Config` type, its defaults and the
//                                numeric limits of its checks;
//   src/core/page_contract.h     the commands with their arguments and results, the events with
//                                their payloads, the overlay key names, the mouse action names and
//                                the Left Shift shortcut's name;
//   src/overlay/grid_geometry.h  the grid alphabets.
// Output: ui/src/generated/declarations.ts for the pages and declarations.json for the tests.
//   node scripts/generate-declarations.mjs [output folder]   (default: ui/src/generated)
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';

const root = new URL('../../', import.meta.url);
const read = (path) => readFileSync(new URL(path, root), 'utf8');

// The C++ types of the settings fields and their JSON form.
const TYPESCRIPT_TYPES = {
  bool: 'boolean',
  'std::string': 'string',
  double: 'number',
  'std::uint32_t': 'number',
  'std::int32_t': 'number',
};

function fail(message) {
  throw new Error(`generate-declarations: ${message}`);
}

function cppLiteral(text, where, constants = {}) {
  if (text === 'true' || text === 'false') return text === 'true';
  if (text.startsWith('"')) return JSON.parse(text);
  // A text constant of the contract, as std::string(NAME) or bare.
  const named = /^(?:std::string\()?([A-Z_][A-Z0-9_]*)\)?$/.exec(text);
  if (named && named[1] in constants) return constants[named[1]];
  const number = Number(text);
  if (text === '' || !Number.isFinite(number)) fail(`the default ${text} of ${where} is not a literal this script reads`);
  return number;
}

// The body of `#define NAME(PARAMETER) ...` with its continuation lines joined.
function macroBody(header, name, file) {
  const joined = header.replace(/\\\r?\n/g, ' ');
  const macro = new RegExp(`#define ${name}\\(\\w+\\)(.*)`).exec(joined);
  if (!macro) fail(`${file} has no ${name}`);
  return macro[1];
}

// Every entry `WORD(...)` of a macro body, read with `pattern`; fails unless all of them are read.
function entries(body, word, pattern, where) {
  const rows = [...body.matchAll(new RegExp(`\\b${word}\\(${pattern}\\)`, 'g'))];
  const declared = (body.match(new RegExp(`\\b${word}\\(`, 'g')) ?? []).length;
  if (rows.length !== declared) fail(`read ${rows.length} of the ${declared} entries of ${where}`);
  return rows;
}

const TEXT = '"(?:[^"\\\\]|\\\\.)*"';

function textConstant(header, name, file) {
  const match = new RegExp(`\\b${name}\\s*=\\s*(${TEXT})`).exec(header);
  if (!match) fail(`${file} has no ${name}`);
  return JSON.parse(match[1]);
}

export function settingsFields(header, constants = {}) {
  const body = macroBody(header, 'ZENTRIVO_CONFIG_FIELDS', 'config_fields.h');
  const pattern = `\\s*([\\w:]+)\\s*,\\s*(\\w+)\\s*,\\s*(${TEXT}|[^,\\s]+)\\s*,\\s*\\d+\\s*,\\s*(\\w+)\\(([^)]*)\\)\\s*,\\s*${TEXT}\\s*`;
  const fields = entries(body, 'FIELD', pattern, 'ZENTRIVO_CONFIG_FIELDS').map(([, cppType, name, value, rule, bounds]) => {
    const type = TYPESCRIPT_TYPES[cppType] ?? fail(`the field ${name} has the type ${cppType}, which has no page type here`);
    const field = { name, type, value: cppLiteral(value, name, constants) };
    if (rule === 'between') {
      const [min, max] = bounds.split(',').map((bound) => cppLiteral(bound.trim(), `the check of ${name}`));
      field.limits = { min, max };
    }
    return field;
  });
  if (fields.length === 0) fail('config_fields.h declares no settings field');
  return fields;
}

// The page-facing type of an argument: its kind, narrowed by the page limit column.
function argumentType(kind, limit, values, where) {
  const base = { int32: 'number', character: 'string', text: 'string', boolean: 'boolean', config: 'Config' }[kind];
  if (!base) fail(`${where} has the kind ${kind}, which has no page type here`);
  if (limit === 'any') return base;
  if (limit === 'mouse_action') return 'MouseAction';
  if (limit === 'one_of') return values.split(',').map((value) => JSON.stringify(cppLiteral(value.trim(), where))).join(' | ');
  return fail(`${where} has the page limit ${limit}(), which this script does not know`);
}

const PAYLOAD_TYPES = { config: 'Config', overlay_key: 'OverlayKeyPayload', overlay_control: 'OverlayControl', key_labels: 'KeyLabels', none: 'null' };
const RESULT_TYPES = { null: 'null', config: 'Config', key_labels: 'KeyLabels' };
const MEMBER_TYPES = { key_name: 'OverlayKeyName', boolean: 'boolean' };

export function pageContract(header) {
  const file = 'page_contract.h';
  const argumentsOf = (macro) =>
    entries(macroBody(header, macro, file), 'ARGUMENT', '\\s*(\\w+)\\s*,\\s*(\\w+)\\s*,\\s*(\\w+)\\(([^)]*)\\)\\s*', macro).map(
      ([, name, kind, limit, values]) => ({ name, kind, type: argumentType(kind, limit, values, `${macro} ${name}`) }),
    );
  const commands = entries(
    macroBody(header, 'ZENTRIVO_PAGE_COMMANDS', file),
    'COMMAND',
    `\\s*(\\w+)\\s*,\\s*(\\w+)\\s*,\\s*(${TEXT})\\s*,\\s*(\\w+)\\s*`,
    'ZENTRIVO_PAGE_COMMANDS',
  ).map(([, name, result, callers, argumentMacro]) => {
    if (!(result in RESULT_TYPES)) fail(`the command ${name} answers ${result}, which has no page type here`);
    const labels = JSON.parse(callers).split(' ').filter(Boolean);
    return { name, result, callers: labels, arguments: argumentsOf(argumentMacro) };
  });
  const events = entries(macroBody(header, 'ZENTRIVO_PAGE_EVENTS', file), 'EVENT', `\\s*\\w+\\s*,\\s*(${TEXT})\\s*,\\s*(\\w+)\\s*`, 'ZENTRIVO_PAGE_EVENTS').map(
    ([, name, payload]) => ({ name: JSON.parse(name), payload: PAYLOAD_TYPES[payload] ? payload : fail(`the event ${name} has the payload ${payload}, which has no page type here`) }),
  );
  const pairs = (macro, word) =>
    entries(macroBody(header, macro, file), word, `\\s*(\\w+)\\s*,\\s*(${TEXT})\\s*`, macro).map(([, id, text]) => [id, JSON.parse(text)]);
  const overlayKeyMembers = entries(macroBody(header, 'ZENTRIVO_OVERLAY_KEY_MEMBERS', file), 'MEMBER', '\\s*(\\w+)\\s*,\\s*(\\w+)\\s*', 'ZENTRIVO_OVERLAY_KEY_MEMBERS').map(
    ([, name, kind]) => ({ name, kind, type: MEMBER_TYPES[kind] ?? fail(`the overlay-key member ${name} has the kind ${kind}, which has no page type here`) }),
  );
  return {
    commands,
    events,
    overlayKeyMembers,
    overlayControls: pairs('ZENTRIVO_OVERLAY_CONTROLS', 'CONTROL').map(([, text]) => text),
    overlayKeys: [...textConstant(header, 'OVERLAY_LETTER_KEYS', file), ...pairs('ZENTRIVO_OVERLAY_NAMED_KEYS', 'KEY').map(([, text]) => text)],
    mouseActions: pairs('ZENTRIVO_MOUSE_ACTIONS', 'ACTION').map(([, text]) => text),
    leftShiftShortcut: textConstant(header, 'LEFT_SHIFT_SHORTCUT', file),
  };
}

export function gridAlphabet(header, name) {
  const match = new RegExp(`\\b${name}\\s*=\\s*("(?:[^"\\\\]|\\\\.)*")`).exec(header);
  if (!match) fail(`grid_geometry.h has no ${name}`);
  return JSON.parse(match[1]);
}

// The name under which the bridge script defines the host bridge on the page's window.
export function hostBridgeGlobal(script) {
  const match = /const HOST_BRIDGE_GLOBAL = '(\w+)';/.exec(script);
  if (!match) fail('bridge_script.js declares no HOST_BRIDGE_GLOBAL');
  return match[1];
}

// The bridge transports' names (channels, dispatch global, message kinds), spelled once in
// bridge_script.js; the host's copies are checked against them.
export function transportNames(script) {
  const block = /const TRANSPORT_NAMES = Object\.freeze\(\{([^}]*)\}\);/.exec(script);
  if (!block) fail('bridge_script.js declares no TRANSPORT_NAMES');
  const names = {};
  for (const [, name, value] of block[1].matchAll(/(\w+)\s*:\s*'([^']+)'/g)) names[name] = value;
  if (Object.keys(names).length === 0) fail('TRANSPORT_NAMES in bridge_script.js names nothing');
  return names;
}

export function declarations() {
  const grid = read('src/overlay/grid_geometry.h');
  const contract = pageContract(read('src/core/page_contract.h'));
  return {
    fields: settingsFields(read('src/config/config_fields.h'), { LEFT_SHIFT_SHORTCUT: contract.leftShiftShortcut }),
    contract,
    regionKeys: gridAlphabet(grid, 'REGION_KEYS'),
    targetKeys: gridAlphabet(grid, 'TARGET_KEYS'),
    hostGlobal: hostBridgeGlobal(read('src/platform/common/bridge_script.js')),
    transportNames: transportNames(read('src/platform/common/bridge_script.js')),
  };
}

const union = (values) => values.map((value) => JSON.stringify(value)).join(' | ');

function commandTypes(commands) {
  const argumentsOf = (command) =>
    command.arguments.length === 0
      ? 'Record<string, never>'
      : `{ ${command.arguments.map((argument) => `${argument.name}: ${argument.type}`).join('; ')} }`;
  const rows = (type) => commands.map((command) => `  ${command.name}: ${type(command)};`).join('\n');
  const labels = [...new Set(commands.flatMap((command) => command.callers))];
  const callers = labels
    .map((label) => `  ${label}: ${union(commands.filter((c) => c.callers.includes(label)).map((c) => c.name))};`)
    .join('\n');
  return `/** Every command's argument object, as the host reads it. */
export interface CommandArguments {
${rows(argumentsOf)}
}

/** Every command's success answer. */
export interface CommandResults {
${rows((command) => RESULT_TYPES[command.result])}
}

export type CommandName = keyof CommandArguments;

/** The commands each page calls, by the label of its window. */
export interface PageCommands {
${callers}
}`;
}

function typescript({ fields, contract, regionKeys, targetKeys, hostGlobal }) {
  const members = fields.map((f) => `  ${f.name}: ${f.type};`).join('\n');
  const defaults = fields.map((f) => `  ${f.name}: ${JSON.stringify(f.value)},`).join('\n');
  const limits = fields
    .filter((f) => f.limits)
    .map((f) => `  ${f.name}: Object.freeze({ min: ${f.limits.min}, max: ${f.limits.max} }),`)
    .join('\n');
  const keyMembers = contract.overlayKeyMembers.map((m) => `  ${m.name}: ${m.type};`).join('\n');
  const events = contract.events.map((e) => `  ${JSON.stringify(e.name)}: ${PAYLOAD_TYPES[e.payload]};`).join('\n');
  return `// Generated by ui/scripts/generate-declarations.mjs from src/config/config_fields.h,
// src/core/page_contract.h, src/overlay/grid_geometry.h and src/platform/common/bridge_script.js.
// Edit those, not this file.

/** The name of the window property under which the host defines its bridge. */
export const HOST_BRIDGE_GLOBAL = ${JSON.stringify(hostGlobal)};

/** The settings record as the host sends it. */
export interface Config {
${members}
}

/** The record the program uses when there is no settings file. */
export const DEFAULT_CONFIG: Readonly<Config> = Object.freeze({
${defaults}
});

/** The bounds the host checks a saved number against, by field. */
export const SETTINGS_LIMITS = Object.freeze({
${limits}
});

/** The grid alphabets: a region key's index is its column, a target key's its row and sub-cell. */
export const REGION_KEYS = ${JSON.stringify(regionKeys)};
export const TARGET_KEYS = ${JSON.stringify(targetKeys)};

/** The names of the keys the overlay captures, as \`overlay-key\` carries them. */
export const OVERLAY_KEY_NAMES = Object.freeze(${JSON.stringify(contract.overlayKeys)} as const);
export type OverlayKeyName = (typeof OVERLAY_KEY_NAMES)[number];

/** The payload of \`overlay-key\`: one captured key and the modifiers held with it. */
export interface OverlayKeyPayload {
${keyMembers}
}

/** What the user's keyboard layout prints on each grid key, by the key's name (a target key). */
export type KeyLabels = Readonly<Record<string, string>>;

/** The payloads of \`overlay-control\`. */
export type OverlayControl = ${union(contract.overlayControls)};

/** The actions a grid selection or a free cursor key asks for. */
export const MOUSE_ACTIONS = Object.freeze(${JSON.stringify(contract.mouseActions)} as const);
export type MouseAction = (typeof MOUSE_ACTIONS)[number];

/** The activation shortcut that is a lone tap of Left Shift. */
export const LEFT_SHIFT_SHORTCUT = ${JSON.stringify(contract.leftShiftShortcut)};

${commandTypes(contract.commands)}

/** Every event's payload. */
export interface EventPayloads {
${events}
}

export type EventName = keyof EventPayloads;
`;
}

function json({ fields, contract, regionKeys, targetKeys, transportNames: transport }) {
  const config = Object.fromEntries(fields.map((f) => [f.name, f.value]));
  const limits = Object.fromEntries(fields.filter((f) => f.limits).map((f) => [f.name, f.limits]));
  const commands = contract.commands.map(({ name, result, callers, arguments: args }) => ({
    name,
    result,
    callers,
    arguments: args.map(({ name: argument, kind }) => ({ name: argument, kind })),
  }));
  const facts = {
    default_config: config,
    settings_limits: limits,
    region_keys: regionKeys,
    target_keys: targetKeys,
    commands,
    events: contract.events,
    overlay_key_members: contract.overlayKeyMembers.map(({ name, kind }) => ({ name, kind })),
    overlay_controls: contract.overlayControls,
    overlay_keys: contract.overlayKeys,
    mouse_actions: contract.mouseActions,
    left_shift_shortcut: contract.leftShiftShortcut,
    transport_names: transport,
  };
  return `${JSON.stringify(facts, null, 2)}\n`;
}

// Files are only rewritten when their text changes, so builds that watch them do not rerun.
function writeIfChanged(path, text) {
  let old = null;
  try {
    old = readFileSync(path, 'utf8');
  } catch {
    // A first build: nothing to compare with.
  }
  if (old !== text) writeFileSync(path, text);
}

if (import.meta.url === new URL(`file://${resolve(process.argv[1])}`).href) {
  const folder = resolve(process.argv[2] ?? new URL('../src/generated', import.meta.url).pathname);
  const facts = declarations();
  mkdirSync(folder, { recursive: true });
  writeIfChanged(resolve(folder, 'declarations.ts'), typescript(facts));
  writeIfChanged(resolve(folder, 'declarations.json'), json(facts));
}
