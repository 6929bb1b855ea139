// Records of a finished set-up, written through the real commands, so that a
// test starts at the gate of a profile whose password opens the workspace.

// A school psychologist's profile; config holds fields that replace those of
// the terminal configuration.
export async function completeSpecialistSetup(invoke, { password, config = {} }) {
  const profile = await invoke('db_create_profile', { displayName: 'Петрова Ольга' });
  await invoke('db_unlock_profile', { profileSlug: profile.slug, password });
  await invoke('installation_save_meta', {
    input: {
      country: 'RU',
      region: 'Республика Татарстан',
      municipality: 'Казань',
      settlement: 'Казань',
      lat: 55.79,
      lng: 49.12,
      organization_type: 'school',
      organization_label: 'Школа №3',
      telemetry_consent: false,
    },
  });
  await invoke('db_save_org_profile', {
    payload: { display_name: 'Школа №3', isced_level: 2, org_kind: 'combined_school', org_sphere: 'education_system', education_org_type: 'lower_secondary' },
  });
  await invoke('db_save_specialist_profile', {
    payload: { display_name: 'Ольга Петрова', role_text: 'Педагог-психолог', weekly_contract_minutes: 100, rate_type: 'fixed', rate_value: 0 },
  });
  await invoke('terminal_save_config', {
    input: {
      edition: 'intl',
      mode: 'specialist',
      workspace_preset: 'specialist',
      org_type: 'education',
      manager_scope: null,
      job_title: 'Педагог-психолог',
      child_invite_code: 'CHILD-AB12CD34EF',
      parent_invite_code: null,
      parent_invite_in: null,
      child_invite_in: null,
      consumer_app: null,
      enabled_modules: { reception_journal: true, consultation_journal: true },
      registry_enabled: false,
      ...config,
    },
  });
}

// Polls fn until it gives a true value (which it returns) or ms pass.
export async function until(what, fn, ms = 10_000) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await fn();
    if (last) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}
