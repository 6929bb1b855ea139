// The reception harness builds as the AI layer's harness does.
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { harnessConfig } from '../harness/vite.config.mjs';

export default harnessConfig(path.dirname(fileURLToPath(import.meta.url)));
