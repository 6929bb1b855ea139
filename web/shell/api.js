// The keys of the shell's reads (useCommand): the profile list and the chosen
// profile's state, the installation opened after unlock, the one-time
// sequences run per key, the first-run records and the inbox server's state.
export const profilesKey = () => ['profiles'];
export const profileInitializedKey = (slug, choice) => ['profileInitialized', slug, choice];
export const installationKey = () => ['installation'];
export const sharedCaseKey = (userId, inviteCode) => ['sharedCase', userId, inviteCode];
export const researchUploadKey = (lastPeriod, userId) => ['researchUpload', lastPeriod, userId];
export const setupKey = (round, ...parts) => ['setup', round, ...parts];
export const inboxServerStatusKey = () => ['inboxServerStatus'];
