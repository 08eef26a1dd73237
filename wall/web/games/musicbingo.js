// Music bingo on a guest's phone: cards of song titles, dabbing, the claim button, codes, the song now
// playing and the songs played; in team games, a team to join while teams form.
import { mountTickets } from './bingo-card.js';
import { h, setText, show, keyed, sender } from './kit.js';

/** A song's [title, artist] (either may be ''). */
const song = (v, id) => {
  const s = v.songs?.[id];
  return s ? [s[0] ?? '', s[1] ?? ''] : ['', ''];
};

export function mount(el, ctx) {
  const t = ctx.t;
  const teamBox = h('div', { className: 'tg-grid' });
  const teamMsg = h('p', { className: 'tg-msg' });
  const teamName = h('input', { type: 'text', maxLength: 24, attrs: { 'aria-label': t('New team name'), placeholder: t('New team name') } });
  const send = sender(ctx, teamMsg);
  const makeBtn = h('button', { text: t('Make a team'), on: { click: () => send({ action: 'team', name: teamName.value.trim() }, makeBtn, t('You are in the team.')) } });
  const teams = h('section', { className: 'card tg', hidden: true }, h('h3', { text: t('Pick your team') }), teamBox, teamName, makeBtn, teamMsg);
  el.appendChild(teams);
  const teamList = keyed(teamBox);
  const view = mountTickets(el, ctx, {
    className: 'tg-musicbingo',
    title: () => t('Music Bingo'),
    song,
    last: (v) => (v.last ? song(v, v.last).filter(Boolean).join(' · ') : ''),
    calledList: (v) => [...v.called].reverse().map((id) => {
      const [title, artist] = song(v, id);
      return { key: id, title, artist };
    }),
  });
  return {
    update(v) {
      if (!v) return;
      show(teams, !!v.teamsOn && !!v.joined && ['lobby', 'teams'].includes(v.step));
      teamList(v.teams ?? [], (x) => x.id, (x) => h('button', { on: { click: (ev) => send({ action: 'team', teamId: x.id }, ev.currentTarget, t('You are in the team.')) } }),
        (b, x) => { setText(b, x.name); b.setAttribute('aria-pressed', String(v.teamId === x.id)); });
      view.update(v);
    },
    unmount() {
      view.unmount();
      teams.remove();
    },
  };
}
