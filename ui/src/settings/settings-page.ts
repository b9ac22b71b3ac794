import type { Config } from '../config';
import { escapeHtml } from '../escape';
import type { KeyLabels } from '../generated/declarations';
import { hostNotice, listen, pageInvoke } from '../host';
import { EDITABLE_SECTIONS, SECTION_NAMES, sectionMarkup, type SectionName } from './sections';
import { wireShortcutRecorder } from './shortcut-recorder';

const ignore = () => {};
const invoke = pageInvoke<'settings'>();

function sidebar(current: SectionName): string {
  const navigation = SECTION_NAMES.map(
    (name) =>
      `<button type="button" class="nav${name === current ? ' active' : ''}" data-section="${escapeHtml(name)}">${escapeHtml(name)}</button>`,
  ).join('');
  return (
    `<aside><div class="brand"><span class="badge">ZV</span><span class="brand-text"><strong>Zentrivo</strong>` +
    `<small>Keyboard mouse control</small></span></div><nav>${navigation}</nav></aside>`
  );
}

/** What the host asks the user to know, on every section until the program ends. */
function noticeBanner(notice: string): string {
  return notice ? `<p class="host-notice" role="status">${escapeHtml(notice)}</p>` : '';
}

function footer(section: SectionName, message: string): string {
  const save = EDITABLE_SECTIONS.has(section)
    ? `<button type="button" class="primary" id="save-settings">Save changes</button>`
    : '';
  return (
    `<footer class="settings-footer"><span class="save-message">${escapeHtml(message)}</span>${save}</footer>` +
    `<p class="privacy">No screenshots. No telemetry. No cloud.</p>`
  );
}

/** Writes the visible inputs into the record; fields not on screen keep their value. */
function readInputs(root: HTMLElement, config: Config): void {
  const record = config as unknown as Record<string, unknown>;
  for (const element of root.querySelectorAll<HTMLInputElement>('[data-field]')) {
    const field = element.dataset.field as string;
    if (element.type === 'checkbox') record[field] = element.checked;
    else if (typeof record[field] === 'number') record[field] = element.value === '' ? 0 : Number(element.value);
    else record[field] = element.value;
  }
}

const sameLabels = (a: KeyLabels | null, b: KeyLabels | null) => JSON.stringify(a) === JSON.stringify(b);

class SettingsPage {
  private section: SectionName = 'Activation shortcuts';
  private readonly notice = hostNotice();
  private message = '';
  // What the user's layout prints on the grid keys; null until the host tells, which shows the
  // keys' names.
  private labels: KeyLabels | null = null;

  constructor(
    private readonly container: HTMLElement,
    private readonly working: Config,
  ) {}

  render(message = ''): void {
    this.message = message;
    this.container.innerHTML =
      sidebar(this.section) +
      `<main>${noticeBanner(this.notice)}${sectionMarkup(this.section, this.working, this.labels)}${footer(this.section, message)}</main>`;
    for (const button of this.container.querySelectorAll<HTMLButtonElement>('.nav')) {
      button.addEventListener('click', () => {
        this.section = button.dataset.section as SectionName;
        this.render();
      });
    }
    this.container.querySelector('#show-overlay')?.addEventListener('click', () => {
      invoke('show_overlay').catch(ignore);
    });
    this.container.querySelector('#save-settings')?.addEventListener('click', () => void this.save());
    const recorder = this.container.querySelector<HTMLInputElement>('#shortcut-recorder');
    if (recorder) wireShortcutRecorder(recorder, () => this.working.activation_shortcut);
    // The alphabets are shown as the user's keyboard prints them, asked afresh at each visit:
    // the user may have switched layouts since.
    if (this.section === 'Grid layout') {
      invoke('get_key_labels').then((labels) => this.relabel(labels), ignore);
    }
  }

  relabel(labels: KeyLabels | null): void {
    if (sameLabels(labels, this.labels)) return;
    this.labels = labels;
    if (this.section === 'Grid layout') this.render(this.message);
  }

  // The working copy keeps what was submitted even when the host refuses
  // it, so the user sees and can fix the refused values.
  private async save(): Promise<void> {
    await invoke('set_shortcut_recording', { recording: false }).catch(ignore);
    readInputs(this.container, this.working);
    try {
      await invoke('save_config', { config: { ...this.working } });
      this.render('Saved and applied');
    } catch (reason) {
      // The bridge refuses with the host's error text itself.
      this.render(String(reason));
    }
  }
}

export async function startSettingsPage(container: HTMLElement): Promise<void> {
  let config: Config;
  try {
    config = await invoke('get_config');
  } catch {
    // Without the settings there is nothing truthful to show.
    return;
  }
  container.classList.add('settings-shell');
  const page = new SettingsPage(container, config);
  listen('key-labels', (labels) => page.relabel(labels));
  page.render();
}
