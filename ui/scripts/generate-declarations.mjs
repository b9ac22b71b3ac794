// Writes what the pages share with the program, read from the program's own declarations, so
// that each fact has one written copy:
//   src/config/config_fields.h   the settings fields: the `Config` type, its defaults and the
//                                numeric limits of its checks;
//   src/core/page_contract.h     the commands with their arguments and results, the events with
//                                their payloads, the overlay key names, the mouse action names and
//                                the Left Shift shortcut's name;
//   src/overlay/grid_geometry.h  the grid alphabets and the grid's shape;
//   src/core/overlay_picture_contract.h  the overlay picture a natively painting host is handed;
//   src/core/overlay_look.h      the overlay's look: lengths, strengths, colours and shadows.
// Output: ui/src/generated/declarations.ts for the pages, overlay-look.css (the look as CSS custom
// properties, which the style sheets use) and declarations.json for the tests.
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
  const joined = header.replace(/\\\r?\n/g, ' ').replace(/\/\*.*?\*\//g, ' ');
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

// The overlay picture's members, with each bound read: a count of grid_geometry.h, a last level,
// or the name of the member whose keys it refers to.
const PICTURE_KINDS = ['keys', 'labels', 'level', 'chosen', 'flag', 'setting'];

export function overlayPicture(header, grid, fields) {
  const file = 'overlay_picture_contract.h';
  const members = entries(
    macroBody(header, 'ZENTRIVO_OVERLAY_PICTURE_MEMBERS', file),
    'MEMBER',
    '\\s*(\\w+)\\s*,\\s*(\\w+)\\s*,\\s*([\\w-]+)\\s*',
    'ZENTRIVO_OVERLAY_PICTURE_MEMBERS',
  ).map(([, name, kind, bound]) => ({ name, kind, bound }));
  const seen = new Map();
  for (const member of members) {
    const where = `the picture member ${member.name}`;
    if (!PICTURE_KINDS.includes(member.kind)) fail(`${where} has the kind ${member.kind}, which this script does not know`);
    if (member.kind === 'keys') member.bound = gridCount(grid, member.bound);
    else if (member.kind === 'level') member.bound = Number(member.bound);
    else if (member.kind === 'labels' || member.kind === 'chosen') {
      if (seen.get(member.bound)?.kind !== 'keys') fail(`${where} refers to ${member.bound}, which is no keys member before it`);
    } else if (member.bound !== '-') fail(`${where} takes no bound`);
    else member.bound = null;
    if (member.kind === 'setting' && !fields.some((field) => field.name === member.name)) {
      fail(`${where} is no settings field`);
    }
    seen.set(member.name, member);
  }
  return members;
}

function gridCount(header, name) {
  const match = new RegExp(`\\b${name}\\s*=\\s*(\\d+)\\s*;`).exec(header);
  if (!match) fail(`grid_geometry.h has no count ${name}`);
  return Number(match[1]);
}

// The look tokens, each with its kind and its arguments (numbers, or one text).
const LOOK_ARITY = { pixels: 1, fraction: 1, weight: 1, families: 1, viewport_clamp: 3, rgba: 4, shadow: 4, outline: 2 };

export function overlayLook(header) {
  const tokens = entries(
    macroBody(header, 'ZENTRIVO_OVERLAY_LOOK', 'overlay_look.h'),
    'TOKEN',
    `\\s*([A-Z_][A-Z0-9_]*)\\s*,\\s*(\\w+)\\(((?:${TEXT}|[^()"])*)\\)\\s*`,
    'ZENTRIVO_OVERLAY_LOOK',
  ).map(([, name, kind, args]) => {
    const where = `the look token ${name}`;
    if (!(kind in LOOK_ARITY)) fail(`${where} has the kind ${kind}, which this script does not know`);
    const values = args.split(',').map((arg) => arg.trim());
    const parsed = kind === 'families' ? [JSON.parse(args.trim())] : values.map((value) => cppLiteral(value, where));
    if (parsed.length !== LOOK_ARITY[kind] || (kind !== 'families' && parsed.some((value) => typeof value !== 'number'))) {
      fail(`${where} needs ${LOOK_ARITY[kind]} arguments of its kind`);
    }
    return { name, kind, args: parsed };
  });
  if (tokens.length === 0) fail('overlay_look.h declares no look token');
  return tokens;
}

// The name under which the bridge script defines the host bridge on the page's window.
export function hostBridgeGlobal(script) {
  const match = /const HOST_BRIDGE_GLOBAL = '(\w+)';/.exec(script);
  if (!match) fail('bridge_script.js declares no HOST_BRIDGE_GLOBAL');
  return match[1];
}

// The bridge transports' names (channels, dispatch global, message kinds), spelled once in
// bridge_script.js, from which the build also writes the host's copy.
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
  const fields = settingsFields(read('src/config/config_fields.h'), { LEFT_SHIFT_SHORTCUT: contract.leftShiftShortcut });
  return {
    fields,
    contract,
    picture: overlayPicture(read('src/core/overlay_picture_contract.h'), grid, fields),
    look: overlayLook(read('src/core/overlay_look.h')),
    shape: Object.fromEntries(SHAPE_COUNTS.map((name) => [name, gridCount(grid, name)])),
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

// The page's type of each kind of picture member.
function pictureMemberType(member) {
  switch (member.kind) {
    case 'keys':
      return 'string';
    case 'labels':
      return 'string';
    case 'level':
      return Array.from({ length: member.bound }, (_, index) => index + 1).join(' | ');
    case 'chosen':
      return 'string | null';
    case 'flag':
      return 'boolean';
    default:
      return `Config[${JSON.stringify(member.name)}]`;
  }
}

function pictureType(picture) {
  const docs = {
    keys: (m) => `the ${m.bound} keys, in alphabet order, one character each`,
    labels: (m) => `what the user's layout prints on ${m.bound}, one character a key; sent once the host told any`,
    level: (m) => `the level, 1 to ${m.bound}`,
    chosen: (m) => `the chosen key of ${m.bound}, or null`,
    flag: () => 'true or false',
    setting: (m) => `the setting ${m.name} the grid is drawn with`,
  };
  const members = picture
    .map((m) => `  /** ${docs[m.kind](m)} */\n  ${m.name}${m.kind === 'labels' ? '?' : ''}: ${pictureMemberType(m)};`)
    .join('\n');
  return `/** What the overlay hands a host that paints the grid itself. */
export interface OverlayPicture {
${members}
}`;
}

// The look's plain numbers, for the page's own arithmetic.
function lookNumbers(look) {
  const rows = look
    .filter((token) => ['pixels', 'fraction', 'weight'].includes(token.kind))
    .map((token) => `  ${token.name}: ${token.args[0]},`)
    .join('\n');
  return `/** The overlay's look, its plain numbers (the style sheets take all of it from overlay-look.css). */
export const OVERLAY_LOOK = Object.freeze({
${rows}
});`;
}

function typescript({ fields, contract, regionKeys, targetKeys, hostGlobal, picture, look }) {
  const members = fields.map((f) => `  ${f.name}: ${f.type};`).join('\n');
  const defaults = fields.map((f) => `  ${f.name}: ${JSON.stringify(f.value)},`).join('\n');
  const limits = fields
    .filter((f) => f.limits)
    .map((f) => `  ${f.name}: Object.freeze({ min: ${f.limits.min}, max: ${f.limits.max} }),`)
    .join('\n');
  const keyMembers = contract.overlayKeyMembers.map((m) => `  ${m.name}: ${m.type};`).join('\n');
  const events = contract.events.map((e) => `  ${JSON.stringify(e.name)}: ${PAYLOAD_TYPES[e.payload]};`).join('\n');
  return `// Generated by ui/scripts/generate-declarations.mjs from src/config/config_fields.h,
// src/core/page_contract.h, src/core/overlay_picture_contract.h, src/core/overlay_look.h,
// src/overlay/grid_geometry.h and src/platform/common/bridge_script.js.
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

${pictureType(picture)}

${lookNumbers(look)}
`;
}

// A number as CSS writes it, without the float's noise (0.9 * 0.16 * 100 is 14.4).
const cssNumber = (value) => String(Number(value.toFixed(6)));
const cssLength = (value) => (value === 0 ? '0' : `${cssNumber(value)}px`);
const blackShadow = (dx, dy, blur, alpha) =>
  `${cssLength(dx)} ${cssLength(dy)} ${cssLength(blur)} rgb(0 0 0 / ${cssNumber(alpha * 100)}%)`;
const hexByte = (value) => value.toString(16).padStart(2, '0');

// The CSS custom properties of one look token: its name in lower case with hyphens after
// \`--look-\`.
function lookProperties(token, look) {
  const name = `--look-${token.name.toLowerCase().replaceAll('_', '-')}`;
  const [a, b, c, d] = token.args;
  switch (token.kind) {
    case 'pixels':
      return [[name, cssLength(a)]];
    case 'fraction':
      return [[name, cssNumber(a)], [`${name}-percent`, `${cssNumber(a * 100)}%`]];
    case 'weight':
      return [[name, String(a)]];
    case 'families':
      return [[name, a.split(',').map((family) => family.trim()).join(', ')]];
    case 'viewport_clamp':
      return [[name, `clamp(${cssLength(a)}, ${cssNumber(b)}vw, ${cssLength(c)})`]];
    case 'rgba':
      return [[name, `#${[a, b, c, d].map(hexByte).join('')}`]];
    case 'shadow':
      return [[name, blackShadow(a, b, c, d)]];
    case 'outline': {
      const muted = look.find((t) => t.name === 'MUTED_STRENGTH') ?? fail('an outline needs the look token MUTED_STRENGTH');
      const four = (alpha) => [[-a, -a], [a, -a], [-a, a], [a, a]].map(([dx, dy]) => blackShadow(dx, dy, 0, alpha)).join(', ');
      return [[name, four(b)], [`${name}-muted`, four(b * muted.args[0])]];
    }
    default:
      return fail(`the look token ${token.name} has no CSS form here`);
  }
}

// The grid's shape as grid_geometry.h declares it: `--shape-` and the count's name.
const SHAPE_COUNTS = ['GRID_COLUMNS', 'GRID_ROWS', 'SUB_COLUMNS', 'SUB_ROWS'];

function css({ look, shape }) {
  const properties = [
    ...Object.entries(shape).map(([name, count]) => [`--shape-${name.toLowerCase().replaceAll('_', '-')}`, String(count)]),
    ...look.flatMap((token) => lookProperties(token, look)),
  ].map(([name, value]) => `  ${name}: ${value};`);
  return `/* Generated by ui/scripts/generate-declarations.mjs from src/core/overlay_look.h and
   src/overlay/grid_geometry.h. Edit those, not this file. */
:root {
${properties.join('\n')}
}
`;
}

function json({ fields, contract, regionKeys, targetKeys, picture, look, shape, transportNames: transport }) {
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
    overlay_picture: picture,
    overlay_look: look,
    grid_shape: shape,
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
  writeIfChanged(resolve(folder, 'overlay-look.css'), css(facts));
  writeIfChanged(resolve(folder, 'declarations.json'), json(facts));
}
