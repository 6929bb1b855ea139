// The page boots from the served build and talks to the real dispatcher.
import assert from 'node:assert/strict';

export async function rendersTheProfileGateThroughTheBridge({ page, baseURL, invoke }) {
  assert.equal(await invoke('app_version'), '0.0.1');
  await page.goto(`${baseURL}/`);
  await page.locator('section.card.gate').waitFor({ timeout: 15_000 });
  assert.equal(await page.locator('header.terminal-header h1').innerText(), 'Kovrel Terminal');
}

// The gate is first drawn with the first frame's script alone: React's
// (the entry script and mod-gate) are loaded after it, and what the unlock
// opens (the workspaces' script and the chunks it imports) once React has
// drawn the gate, with nothing typed.
export async function loadsTheRestOnceTheGateIsDrawn({ page, baseURL }) {
  await page.addInitScript(() => {
    const scripts = () =>
      performance
        .getEntriesByType('resource')
        .map((e) => e.name.match(/\/assets\/(index|mod-[a-z]+)-[\w-]+\.js$/)?.[1])
        .filter(Boolean);
    window.__scripts = scripts;
    new MutationObserver((_, observer) => {
      if (!document.querySelector('section.card.gate')) return;
      window.__atGate = scripts();
      observer.disconnect();
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(`${baseURL}/`);
  await page.locator('section.card.gate').waitFor({ timeout: 15_000 });
  assert.deepEqual(await page.evaluate(() => window.__atGate), ['mod-first']);
  await page.waitForFunction(() => ['index', 'mod-gate', 'mod-workspaces', 'mod-ai', 'mod-reception'].every((s) => window.__scripts().includes(s)), null, {
    timeout: 10_000,
  });
}

export async function servesThePolicyAndRefusesInlineScript({ page, baseURL }) {
  const res = await page.goto(`${baseURL}/no/such/route`);
  const policy = res.headers()['content-security-policy'] ?? '';
  assert.match(policy, /script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+/);
  const ran = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const s = document.createElement('script');
        s.textContent = 'window.__inlineRan = true;';
        document.addEventListener('securitypolicyviolation', () => resolve(window.__inlineRan === true), {
          once: true,
        });
        document.head.appendChild(s);
        setTimeout(() => resolve(window.__inlineRan === true), 2000);
      }),
  );
  assert.equal(ran, false);
}

export async function answersErrorsOfTheBridge({ page, baseURL }) {
  await page.goto(`${baseURL}/`);
  const errors = await page.evaluate(async () => {
    const call = (cmd, args) =>
      window.webkit.messageHandlers.kovrel.postMessage({ cmd, args }).then(
        () => null,
        (e) => e.message,
      );
    return [await call('no_such_command', {}), await call('plugin:fs|write_file', { path: '/tmp/x' })];
  });
  assert.deepEqual(errors, ['Command no_such_command not found', 'Command plugin:fs|write_file not allowed by ACL']);
}
answersErrorsOfTheBridge.callsUnknownCommands = true;

export async function refusesARepeatedArgumentKey({ baseURL }) {
  // Request text as a client other than a browser could send it; the headless tool reads it alike.
  const res = await fetch(`${baseURL}/__invoke`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: '{"cmd":"registry_recovery_key_hash","args":{"recoveryKey":"a","recoveryKey":"b"}}',
  });
  assert.deepEqual(await res.json(), {
    err: 'invalid args `recoveryKey` for command `registry_recovery_key_hash`: duplicate field `recoveryKey`',
  });
}
