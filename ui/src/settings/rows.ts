// Templates of the rows that make up the settings cards. Every value is
// escaped: captions are ours, but values come from the settings record.
import type { Config } from '../config';
import { escapeHtml } from '../escape';
import { SETTINGS_LIMITS } from '../generated/declarations';

export type Field = keyof Config;

export interface NumberLimits {
  min?: number;
  max?: number;
  step?: number;
}

/** The bounds the host checks the field against, where it checks any. */
function hostLimits(field: Field): NumberLimits {
  return Object.prototype.hasOwnProperty.call(SETTINGS_LIMITS, field)
    ? SETTINGS_LIMITS[field as keyof typeof SETTINGS_LIMITS]
    : {};
}

function limitAttributes({ min, max, step }: NumberLimits): string {
  return [
    min !== undefined ? ` min="${min}"` : '',
    max !== undefined ? ` max="${max}"` : '',
    step !== undefined ? ` step="${step}"` : '',
  ].join('');
}

export function fieldRow(
  config: Config,
  caption: string,
  field: Field,
  type: 'text' | 'number' | 'range' | 'color',
  { step }: Pick<NumberLimits, 'step'> = {},
): string {
  const limits = { ...hostLimits(field), step };
  return `<label class="field"><span>${escapeHtml(caption)}</span><input type="${type}" data-field="${field}" value="${escapeHtml(config[field])}"${limitAttributes(limits)} /></label>`;
}

export function toggleRow(config: Config, caption: string, field: Field, explanation?: string): string {
  const small = explanation ? `<small>${escapeHtml(explanation)}</small>` : '';
  const checked = config[field] === true ? ' checked' : '';
  return `<label class="toggle-row"><span class="toggle-text"><strong>${escapeHtml(caption)}</strong>${small}</span><input type="checkbox" data-field="${field}"${checked} /></label>`;
}

export function readonlyRow(caption: string, value: string, as: 'code' | 'strong' = 'strong'): string {
  return `<div class="readonly"><span>${escapeHtml(caption)}</span><${as}>${escapeHtml(value)}</${as}></div>`;
}

/**
 * A row of key caps. "Ctrl + Alt + Pause" becomes three caps joined by
 * plus signs, "I J K L" four caps, so the row reads exactly as its text.
 */
export function keyRow(caption: string, keys: string): string {
  const caps = keys
    .split(' + ')
    .map((group) => {
      const singleKeys = /^(\S )+\S$/.test(group) ? group.split(' ') : [group];
      return singleKeys.map((key) => `<kbd>${escapeHtml(key)}</kbd>`).join(' ');
    })
    .join(' + ');
  return `<div class="shortcut"><span>${escapeHtml(caption)}</span><span class="keys">${caps}</span></div>`;
}

export function shortcutField(config: Config): string {
  return `<label class="field shortcut-field"><span>Show coordinate overlay</span><span class="recorder"><input type="text" id="shortcut-recorder" data-field="activation_shortcut" value="${escapeHtml(config.activation_shortcut)}" readonly spellcheck="false" autocomplete="off" /><em>Click, then press keys</em></span></label>`;
}

export const card = (rows: string[]) => `<section class="card stack controls">${rows.join('')}</section>`;
