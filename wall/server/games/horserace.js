// placeholder until the module lands
export default { kind: 'horserace', title: 'horserace', readStart() { return { error: 'Not ready yet.' }; }, begin() {}, onDeadline() {}, stateKeys() { return { game: {}, status: '' }; }, display() { return { records: [] }; }, guestView() { return {}; } };
