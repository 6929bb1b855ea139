// The profile gate as a view (../../common/view.js) of the gate's state
// (gateState.js): ProfileGate.jsx draws it with React, and firstFrame.js
// draws the same view before React's code is loaded. Handlers by name:
// select (the list's change), remove, create and unlock (the forms'
// submits), and newName, password and repeat (the fields' changes).
import { el, on } from '../../common/view.js';
import { transferHelpView } from '../../common/updates/transferHelpView.js';

const panel = () =>
  el(
    'div',
    { className: 'profile-panel' },
    el('h2', null, 'Рабочий профиль'),
    el(
      'p',
      { className: 'muted' },
      'Профиль — это личная учетная запись специалиста (как логин). Если за одним компьютером работают несколько психологов, у каждого будет свой профиль и своя зашифрованная база, скрытая от коллег.',
    ),
  );

function profileChoice({ profiles, selected, busy }) {
  if (profiles.length === 0) return null;
  return el(
    'label',
    { className: 'field' },
    el('span', null, 'Выберите профиль для входа'),
    el(
      'span',
      { className: 'field inline' },
      on(
        { change: 'select' },
        el(
          'select',
          { value: selected?.slug ?? '', disabled: busy },
          profiles.map((p) => ({ ...el('option', { value: p.slug }, p.display_name), key: p.slug })),
        ),
      ),
      selected
        ? on(
            { click: 'remove' },
            el(
              'button',
              { type: 'button', className: 'btn btn-ghost', style: { color: '#b91c1c' }, title: 'Удалить выбранный профиль с компьютера', disabled: busy },
              'Удалить',
            ),
          )
        : null,
    ),
  );
}

function createForm({ profiles, newName, busy }) {
  return on(
    { submit: 'create' },
    el(
      'form',
      { className: 'profile-create-form' },
      el(
        'label',
        { className: 'field' },
        el('span', null, profiles.length === 0 ? 'Создайте ваш профиль (ФИО специалиста)' : 'Создать новый профиль (для коллеги)'),
        on({ change: 'newName' }, el('input', { type: 'text', value: newName, placeholder: 'Например: Иванова Ирина', disabled: busy })),
        el(
          'span',
          { className: 'muted tiny' },
          '💡 Это не логин в обычном смысле: имя профиля нужно только для отображения на компьютере, его можно писать на русском языке и оно не обязано быть уникальным.',
        ),
      ),
      el('button', { type: 'submit', className: 'secondary', disabled: busy }, 'Создать профиль'),
    ),
  );
}

const REGISTER_NOTE =
  'Этот пароль шифрует базу данных на жестком диске вашего компьютера. Чтобы полностью исключить утечки конфиденциальной информации клиентов и соблюсти ФЗ-152, мы не храним ваши пароли на серверах. Восстановить пароль невозможно — если вы его забудете, доступ к данным будет утерян навсегда. Пожалуйста, запишите его.';
const FORGOT_REGISTER =
  'База данных шифруется локально. Если вы забудете пароль, расшифровать ваши файлы не получится. Однако, если вы работаете в Центре, администратор сможет выдать вам новое приглашение, и все ваши данные (календарь, реестр) восстановятся из резервной копии Центра.';
const FORGOT_LOGIN =
  'Если вы забыли пароль от профиля, вы можете заново подключить Терминал. Для специалистов Центров администратор может выдать новую ссылку-приглашение, которая автоматически восстановит вашу историю и клиентов в новом профиле.';

function passwordField(label, name, { busy, autoFocus }, value) {
  return el(
    'label',
    { className: 'field' },
    el('span', null, label),
    on({ change: name }, el('input', { type: 'password', autoFocus, value, readOnly: busy, 'aria-busy': busy })),
  );
}

function unlockPart(state, platform, errorLine) {
  const { phase, selected, password, repeat, busy } = state;
  const register = phase === 'register';
  return [
    el('h2', null, register ? 'Создайте пароль для входа' : 'Вход в систему'),
    register
      ? el('p', { className: 'muted' }, REGISTER_NOTE)
      : el('p', { className: 'muted' }, 'Введите пароль профиля ', el('strong', null, selected?.display_name), ' для разблокировки данных.'),
    on(
      { submit: 'unlock' },
      el(
        'form',
        { className: 'gate-form', autoComplete: 'off' },
        passwordField('Пароль для входа', 'password', { busy, autoFocus: true }, password),
        register ? passwordField('Повторите пароль', 'repeat', { busy, autoFocus: false }, repeat) : null,
        errorLine,
        // While the key is derived the fields are read-only and the button
        // only looks disabled: a disabled field would drop the keyboard's
        // focus to the page for as long as the derivation takes.
        el('button', { type: 'submit', 'aria-disabled': busy }, busy ? 'Открываем…' : register ? 'Создать и войти' : 'Войти'),
      ),
    ),
    el(
      'details',
      { className: 'forgot-password-details' },
      el('summary', null, 'Что делать, если пароль утерян?'),
      el('p', null, register ? FORGOT_REGISTER : FORGOT_LOGIN),
      el('p', null, el('strong', null, 'ℹ️ Вы можете получить консультацию по восстановлению пароля, написав вашему администратору.')),
    ),
    transferHelpView({ platform }),
    register
      ? el(
          'p',
          { className: 'muted tiny' },
          'Защита базы данных выполняется локально на вашем компьютере. Первый вход после создания пароля может занять 1–2 секунды — это необходимо для предотвращения автоматического подбора паролей.',
        )
      : null,
  ];
}

// platform: whose data folder the transfer help names ("windows", "linux").
export function gateView(state, { platform }) {
  const { phase, message } = state;
  if (phase === 'loading') return el('section', { className: 'card gate' }, el('p', { className: 'muted' }, 'Проверяем состояние локальной базы…'));
  if (phase === 'unavailable') return el('section', { className: 'card gate' }, panel(), el('p', { className: 'error' }, message));
  const errorLine = message ? el('p', { className: 'error' }, message) : null;
  return el(
    'section',
    { className: 'card gate' },
    panel(),
    profileChoice(state),
    createForm(state),
    phase === 'profile-required'
      ? [errorLine, el('p', { className: 'muted tiny' }, 'Создайте профиль, а затем задайте пароль для защиты ваших данных.')]
      : unlockPart(state, platform, errorLine),
  );
}
