// Lint rules of the page: the recommended JavaScript rules and the React hooks
// rules over web/, in browser modules with JSX; the build and test files also
// run in node. The browser and smoke tests, the tools and the benches get the
// recommended rules too.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';

export default [
  { ignores: ['dist/**', 'node_modules/**'] },
  js.configs.recommended,
  {
    files: ['web/**/*.{js,jsx}'],
    languageOptions: {
      ecmaVersion: 'latest',
      sourceType: 'module',
      parserOptions: { ecmaFeatures: { jsx: true } },
      globals: { ...globals.browser },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      'no-unused-vars': ['error', { varsIgnorePattern: '^(React|_)', argsIgnorePattern: '^_', caughtErrors: 'none' }],
    },
  },
  // A read's key comes from the key maker beside the read (`sessionRecordsKey(caseId)`),
  // never a literal at the call, so two screens reading one thing share its key
  // and an invalidate of it reaches both.
  {
    files: ['web/**/*.{js,jsx}'],
    ignores: ['web/**/*.test.js'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: 'CallExpression[callee.name=/^(useCommand|useCommandList|useStoredRecord|invalidate)$/] > ArrayExpression.arguments',
          message: 'Use the key maker exported beside the read (api.js), not a literal key.',
        },
      ],
    },
  },
  {
    files: ['web/build/**', 'web/**/*.test.js'],
    languageOptions: { globals: { ...globals.node } },
  },
  // The browser and smoke tests and the tools run in node and hand functions
  // to the page, so both sets of globals are known there.
  {
    files: ['tests/**/*.{js,mjs}', 'tools/**/*.mjs', 'bench/**/*.{js,mjs}'],
    languageOptions: { ecmaVersion: 'latest', sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
    rules: { 'no-unused-vars': ['error', { varsIgnorePattern: '^_', argsIgnorePattern: '^_', caughtErrors: 'none' }] },
  },
];
