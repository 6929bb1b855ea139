// The workspace's word on the inbox server: the unlock succeeds without it
// (another program may hold its port), and then website enquiries cannot
// arrive, which the user must know.

export function inboxNoticeText(status, choose = (ru) => ru) {
  if (!status || status.running !== false) return null;
  const port = status.port ?? 47831;
  return choose(
    `Сервер заявок не запущен: порт ${port} занят другой программой. Заявки с сайта не будут поступать, пока порт не освободится; после этого войдите в профиль снова.`,
    `The enquiry server is not running: port ${port} is taken by another program. Website enquiries will not arrive until the port is free; then sign in to the profile again.`,
  );
}
