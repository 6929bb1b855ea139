// The first screen: choose, create or delete a work profile and enter its
// master password. The first password of a profile creates its database.
import React, { useEffect, useReducer } from 'react';
import { errorText, hasBridge, invoke } from '../../common/invoke.js';
import { beginAiSession } from '../../common/ai/aiSession.js';
import { describeBackendError } from '../textLimits.js';
import { useCommand } from '../../common/useCommand.jsx';
import ProfileTransferHelp from '../../common/updates/ProfileTransferHelp.jsx';
import { DELETE_QUESTION, createCheck, gateFromList, unlockCheck, unlockFailureText } from './gateLogic.js';
import { gateReducer, initialGateState } from './gateState.js';
import { profileInitializedKey, profilesKey } from '../api.js';

// The answer to the profile list as gateFromList takes it.
export function listProfiles() {
  return invoke('db_list_profiles').then(
    (list) => ({ list }),
    (e) => ({ errorText: errorText(e) }),
  );
}

// Whether a profile's database exists yet: the entry with is_initialized
// filled in, or failed when the back end cannot tell.
function readInitialized(entry) {
  return invoke('db_profile_is_initialized', { profileSlug: entry.slug }).then(
    (initialized) => ({ entry: { ...entry, is_initialized: initialized === true } }),
    () => ({ entry, failed: true }),
  );
}

// firstList: the list's answer when the page asked for it before the first
// render, so that the first frame already shows the gate ready.
// onUnlocking(answer): called as a password goes to the back end, with the
// unlock's answer still to come, while the page waits.
export default function ProfileGate({ onAuthorized, onUnlocking = () => {}, firstList = null }) {
  const [state, dispatch] = useReducer(gateReducer, null, () => initialGateState(firstList, hasBridge()));
  const { phase, profiles, selected, newName, password, repeat, message, busy, choice } = state;
  const setField = (name) => (event) => dispatch({ type: 'field', name, value: event.target.value });

  // The profile list, unless the page brought it along.
  const listed = useCommand(profilesKey(), listProfiles, { enabled: !state.listed });
  useEffect(() => {
    if (listed.data) dispatch({ type: 'listed', shown: gateFromList(listed.data, hasBridge()) });
  }, [listed.data]);

  // The chosen profile's state, read anew for each choice; the answer of an
  // earlier choice is dropped.
  const checked = useCommand(profileInitializedKey(choice?.entry.slug ?? null, choice?.n ?? 0), () => readInitialized(choice.entry), {
    enabled: choice !== null,
  });
  useEffect(() => {
    if (checked.data) dispatch({ type: 'checked', answer: checked.data });
  }, [checked.data]);

  const select = (entry) => dispatch({ type: 'select', entry });

  async function create(event) {
    event.preventDefault();
    const problem = createCheck(newName);
    if (problem) {
      dispatch({ type: 'failed', message: problem });
      return;
    }
    dispatch({ type: 'started' });
    try {
      const entry = await invoke('db_create_profile', { displayName: newName });
      dispatch({ type: 'created', entry });
    } catch (e) {
      dispatch({ type: 'failed', message: 'Не удалось создать профиль: ' + describeBackendError(errorText(e)) });
    }
  }

  async function remove() {
    if (!selected) return;
    const yes = await Promise.resolve(window.confirm(DELETE_QUESTION));
    if (!yes) return;
    dispatch({ type: 'started' });
    try {
      await invoke('db_delete_profile', { profileSlug: selected.slug });
      dispatch({ type: 'removed', slug: selected.slug });
    } catch (e) {
      dispatch({ type: 'failed', message: 'Не удалось удалить профиль: ' + errorText(e) });
    }
  }

  async function unlock(event) {
    event.preventDefault();
    if (busy) return;
    const problem = unlockCheck(phase, selected, password, repeat);
    if (problem) {
      dispatch({ type: 'failed', message: problem });
      return;
    }
    dispatch({ type: 'started' });
    try {
      const unlocked = invoke('db_unlock_profile', { profileSlug: selected.slug, password });
      onUnlocking(unlocked);
      await unlocked;
      beginAiSession(selected.slug);
      dispatch({ type: 'unlocked' });
      onAuthorized();
    } catch (e) {
      dispatch({ type: 'failed', message: unlockFailureText(errorText(e)) });
    }
  }

  if (phase === 'loading') {
    return (
      <section className="card gate">
        <p className="muted">Проверяем состояние локальной базы…</p>
      </section>
    );
  }

  const panel = (
    <div className="profile-panel">
      <h2>Рабочий профиль</h2>
      <p className="muted">
        Профиль — это личная учетная запись специалиста (как логин). Если за одним компьютером работают несколько психологов, у каждого будет свой профиль и
        своя зашифрованная база, скрытая от коллег.
      </p>
    </div>
  );

  if (phase === 'unavailable') {
    return (
      <section className="card gate">
        {panel}
        <p className="error">{message}</p>
      </section>
    );
  }

  const register = phase === 'register';
  const errorLine = message ? <p className="error">{message}</p> : null;
  return (
    <section className="card gate">
      {panel}
      {profiles.length > 0 ? (
        <label className="field">
          <span>Выберите профиль для входа</span>
          <span className="field inline">
            <select
              value={selected?.slug ?? ''}
              disabled={busy}
              onChange={(e) => {
                const entry = profiles.find((p) => p.slug === e.target.value);
                if (entry) select(entry);
              }}
            >
              {profiles.map((p) => (
                <option key={p.slug} value={p.slug}>
                  {p.display_name}
                </option>
              ))}
            </select>
            {selected ? (
              <button
                type="button"
                className="btn btn-ghost"
                style={{ color: '#b91c1c' }}
                title="Удалить выбранный профиль с компьютера"
                disabled={busy}
                onClick={remove}
              >
                Удалить
              </button>
            ) : null}
          </span>
        </label>
      ) : null}
      <form className="profile-create-form" onSubmit={create}>
        <label className="field">
          <span>{profiles.length === 0 ? 'Создайте ваш профиль (ФИО специалиста)' : 'Создать новый профиль (для коллеги)'}</span>
          <input type="text" value={newName} placeholder="Например: Иванова Ирина" disabled={busy} onChange={setField('newName')} />
          <span className="muted tiny">
            💡 Это не логин в обычном смысле: имя профиля нужно только для отображения на компьютере, его можно писать на русском языке и оно не обязано быть
            уникальным.
          </span>
        </label>
        <button type="submit" className="secondary" disabled={busy}>
          Создать профиль
        </button>
      </form>
      {phase === 'profile-required' ? (
        <>
          {errorLine}
          <p className="muted tiny">Создайте профиль, а затем задайте пароль для защиты ваших данных.</p>
        </>
      ) : (
        <>
          <h2>{register ? 'Создайте пароль для входа' : 'Вход в систему'}</h2>
          {register ? (
            <p className="muted">
              Этот пароль шифрует базу данных на жестком диске вашего компьютера. Чтобы полностью исключить утечки конфиденциальной информации клиентов и
              соблюсти ФЗ-152, мы не храним ваши пароли на серверах. Восстановить пароль невозможно — если вы его забудете, доступ к данным будет утерян
              навсегда. Пожалуйста, запишите его.
            </p>
          ) : (
            <p className="muted">
              Введите пароль профиля <strong>{selected?.display_name}</strong> для разблокировки данных.
            </p>
          )}
          <form className="gate-form" autoComplete="off" onSubmit={unlock}>
            <label className="field">
              <span>Пароль для входа</span>
              <input type="password" autoFocus value={password} readOnly={busy} aria-busy={busy} onChange={setField('password')} />
            </label>
            {register ? (
              <label className="field">
                <span>Повторите пароль</span>
                <input type="password" value={repeat} readOnly={busy} aria-busy={busy} onChange={setField('repeat')} />
              </label>
            ) : null}
            {errorLine}
            {/* While the key is derived the fields are read-only and the button only
                looks disabled: a disabled field would drop the keyboard's focus to the
                page for as long as the derivation takes. */}
            <button type="submit" aria-disabled={busy}>
              {busy ? 'Открываем…' : register ? 'Создать и войти' : 'Войти'}
            </button>
          </form>
          <details className="forgot-password-details">
            <summary>Что делать, если пароль утерян?</summary>
            <p>
              {register
                ? 'База данных шифруется локально. Если вы забудете пароль, расшифровать ваши файлы не получится. Однако, если вы работаете в Центре, администратор сможет выдать вам новое приглашение, и все ваши данные (календарь, реестр) восстановятся из резервной копии Центра.'
                : 'Если вы забыли пароль от профиля, вы можете заново подключить Терминал. Для специалистов Центров администратор может выдать новую ссылку-приглашение, которая автоматически восстановит вашу историю и клиентов в новом профиле.'}
            </p>
            <p>
              <strong>ℹ️ Вы можете получить консультацию по восстановлению пароля, написав вашему администратору.</strong>
            </p>
          </details>
          <ProfileTransferHelp />
          {register ? (
            <p className="muted tiny">
              Защита базы данных выполняется локально на вашем компьютере. Первый вход после создания пароля может занять 1–2 секунды — это необходимо для
              предотвращения автоматического подбора паролей.
            </p>
          ) : null}
        </>
      )}
    </section>
  );
}
