// Vitest runs this before each test file: the page loads the person matcher
// after unlock, before any screen can pseudonymise; the tests of screens and
// their logic start where the page's workspace starts.
import { loadPersonMatcher } from './personMatcher.js';

await loadPersonMatcher();
