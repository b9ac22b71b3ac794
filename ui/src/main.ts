import './generated/overlay-look.css';
import './styles/shared.css';
import './styles/overlay.css';
import './styles/settings.css';
import { windowLabel } from './host';
import { startOverlayPage } from './overlay/overlay-page';
import { startSettingsPage } from './settings/settings-page';

const container = document.getElementById('app');
if (container) {
  if (windowLabel() === 'overlay') startOverlayPage(container);
  else void startSettingsPage(container);
}
