// Keys of the reads that several areas share and that belong to no area's
// commands (useCommand): the terminal configuration, which the workspace
// invalidates when it hands over a new one.
export const terminalConfigKey = () => ['terminalConfig'];
