import type { Config } from '../config';
import { LEFT_SHIFT_SHORTCUT } from '../generated/declarations';
import { escapeHtml } from '../escape';
import { hostWording } from '../host';
import type { KeyLabels } from '../generated/declarations';
import { regionLabels, targetLabelRows } from '../keys';
import { card, fieldRow, keyRow, readonlyRow, shortcutField, toggleRow } from './rows';

export const SECTION_NAMES = [
  'General',
  'Activation shortcuts',
  'Grid layout',
  'Mouse actions',
  'Free cursor mode',
  'Appearance',
  'Multiple monitors',
  'Advanced',
  'About',
] as const;

export type SectionName = (typeof SECTION_NAMES)[number];

/** The sections whose inputs are saved; the others only show facts. */
export const EDITABLE_SECTIONS: ReadonlySet<SectionName> = new Set([
  'General',
  'Activation shortcuts',
  'Free cursor mode',
  'Appearance',
  'Multiple monitors',
]);

interface Section {
  eyebrow: string;
  heading: string;
  introduction: string;
  /** The section's cards, from the working copy and what the user's layout prints on the grid keys. */
  cards: (config: Config, labels: KeyLabels | null) => string;
}

function statusPill(config: Config): string {
  const on = config.enabled === true;
  return `<div class="status${on ? '' : ' off'}"><span class="dot"></span>${on ? 'Enabled' : 'Disabled'}</div>`;
}

const SECTIONS: Record<SectionName, Section> = {
  General: {
    eyebrow: 'GENERAL',
    heading: 'Keyboard control, ready.',
    introduction: `Zentrivo ${__ZENTRIVO_VERSION__} ${hostWording('display_coverage', 'covers the complete display, including the Windows taskbar.')}`,
    cards: (c) =>
      card([
        toggleRow(c, 'Enable Zentrivo', 'enabled', 'Registers the global activation shortcut.'),
        toggleRow(c, 'Continuous mode', 'continuous_mode', 'Reopen the coordinate overlay after completing an action.'),
        toggleRow(c, hostWording('launch_at_sign_in', 'Launch with Windows'), 'launch_at_startup', 'Start Zentrivo automatically when you sign in.'),
      ]) +
      `<section class="card overlay-card"><div><h2>Coordinate overlay</h2><p>Three-key precision grid on the monitor containing your pointer.</p></div><button type="button" class="primary" id="show-overlay">Show overlay</button></section>`,
  },
  'Activation shortcuts': {
    eyebrow: 'SHORTCUTS',
    heading: 'Activation shortcut',
    introduction: 'Record a key or combination instead of typing its name.',
    cards: (c) =>
      card([
        shortcutField(c),
        `<p class="hint">Tap Left Shift alone for ${LEFT_SHIFT_SHORTCUT}. Combinations are joined automatically, for example Ctrl+Alt+K.</p>`,
      ]),
  },
  'Grid layout': {
    eyebrow: 'GRID LAYOUT',
    heading: 'Three levels of precision.',
    introduction: '10 regions × 30 rows × 30 precision cells covers the complete monitor.',
    cards: (_c, labels) =>
      card([
        readonlyRow('Region keys', regionLabels(labels), 'code'),
        readonlyRow('Target keys', targetLabelRows(labels).join(' '), 'code'),
        readonlyRow('Reserved screen area', 'None'),
      ]),
  },
  'Mouse actions': {
    eyebrow: 'MOUSE ACTIONS',
    heading: 'Actions on the final key.',
    introduction: 'A plain final key immediately left-clicks.',
    cards: () =>
      card([
        keyRow('Left click', 'Final key'),
        keyRow('Right click', 'Shift + final key'),
        keyRow('Double click', 'Ctrl + final key'),
        keyRow('Move only', 'Alt + final key'),
        keyRow('Mouse down', 'Ctrl + Shift + final key'),
        keyRow('Mouse up', 'Ctrl + Alt + final key'),
      ]),
  },
  'Free cursor mode': {
    eyebrow: 'FREE CURSOR',
    heading: 'Smooth keyboard movement.',
    introduction: 'Enter from the system tray. Hold direction and speed keys together.',
    cards: (c) =>
      card([
        fieldRow(c, 'Base movement speed', 'base_speed', 'number', { step: 0.5 }),
        fieldRow(c, 'Acceleration', 'acceleration', 'number', { step: 0.01 }),
        fieldRow(c, 'Scroll speed', 'scroll_speed', 'number', { step: 30 }),
        keyRow('Move', 'I J K L'),
        keyRow('Speed levels', 'A S D F'),
      ]),
  },
  Appearance: {
    eyebrow: 'APPEARANCE',
    heading: 'Keep targets visible.',
    introduction: 'Outlined labels remain readable without covering the screen.',
    cards: (c) =>
      card([
        fieldRow(c, 'Grid line opacity', 'grid_opacity', 'range', { step: 0.05 }),
        fieldRow(c, 'Grid line color', 'grid_line_color', 'color'),
        fieldRow(c, 'Text color', 'text_color', 'color'),
        fieldRow(c, 'Text size', 'text_size', 'number'),
        fieldRow(c, 'Target preview delay (ms)', 'target_preview_ms', 'number', { step: 10 }),
      ]),
  },
  'Multiple monitors': {
    eyebrow: 'MONITORS',
    heading: 'Choose the active display.',
    introduction: 'Use the arrow keys while the overlay is open to move between displays.',
    cards: (c) =>
      card([
        toggleRow(c, 'Follow the mouse pointer', 'follow_pointer_monitor', 'Open on the monitor currently containing the pointer.'),
        keyRow('Previous monitor', '←'),
        keyRow('Next monitor', '→'),
        readonlyRow('Negative coordinates / mixed DPI', 'Supported'),
      ]),
  },
  Advanced: {
    eyebrow: 'ADVANCED',
    heading: 'Safety and privacy.',
    introduction: hostWording('hook_privacy', 'The event-driven Windows hook never stores or logs typed keys.'),
    cards: () =>
      card([
        keyRow('Emergency disable / re-enable', 'Ctrl + Alt + Pause'),
        readonlyRow('Keyboard handling', 'Low-level event hook'),
        readonlyRow('Telemetry', 'None'),
        readonlyRow('Screen capture / OCR', 'Never used'),
        readonlyRow('Drag shutdown guard', 'Enabled'),
      ]),
  },
  About: {
    eyebrow: 'ABOUT',
    heading: `Zentrivo ${__ZENTRIVO_VERSION__}`,
    introduction: hostWording(
      'product_description',
      'A Windows keyboard mouse controller: three keys put the pointer anywhere on the screen and click there.',
    ),
    cards: () =>
      card([
        readonlyRow('Release phase', 'Production hardening'),
        readonlyRow('Network connection', 'Not required'),
        `<p class="about-copy">Zentrivo never captures screenshots, inspects screen contents, reads the clipboard, records normal typing, or sends telemetry.</p>`,
      ]),
  },
};

export function sectionMarkup(name: SectionName, config: Config, labels: KeyLabels | null = null): string {
  const section = SECTIONS[name];
  const pill = name === 'General' ? statusPill(config) : '';
  return (
    `<header class="section-header"><div class="section-title"><p class="eyebrow">${escapeHtml(section.eyebrow)}</p>` +
    `<h1>${escapeHtml(section.heading)}</h1><p>${escapeHtml(section.introduction)}</p></div>${pill}</header>` +
    section.cards(config, labels)
  );
}
