import { viewToReact } from '../viewReact.jsx';
import { platformOf } from './dataFolder.js';
import { transferHelpView } from './transferHelpView.js';

// How a profile moves to another computer; the gate shows it in Russian,
// the update panel in the edition's language.
export default function ProfileTransferHelp({ bilingual = false }) {
  return viewToReact(transferHelpView({ bilingual, platform: platformOf(navigator.userAgent) }));
}
