// Pub quiz on a guest's phone: join in the lobby, pick or create a team (team mode), then for each
// question the four answers in the TV's colours; one answer per player (per team in team mode), fixed once
// sent. After the reveal: right or wrong and the score; between rounds and at the end: the board.
import { addStyleOnce, ensureStyles, h, setText, show, enable, setAttr, countdown, keyed, viewLines, stepClears } from './kit.js';

const STYLE_ID = 'tavro-quiz-view';
const CSS = `
.tg-quiz .tq-q { font-size: 22px; font-weight: 800; margin: 8px 0 4px; }
.tg-quiz .tq-opt { display: flex; align-items: center; gap: 12px; width: 100%; min-height: 64px; margin-top: 10px;
  border-radius: 14px; border: 3px solid var(--tq-c); background: var(--card, #20202a); color: var(--text, #f5f5fa);
  font-size: 19px; text-align: left; padding: 10px 12px; }
.tg-quiz .tq-opt .tq-key { flex: none; width: 40px; height: 40px; border-radius: 10px; display: grid; place-items: center;
  background: var(--tq-c); color: #fff; font-weight: 900; text-shadow: 0 1px 2px #0008; }
.tg-quiz .tq-opt .tq-text { flex: 1; font-weight: 700; }
.tg-quiz .tq-opt .tq-votes { color: #facc15; font-weight: 800; }
.tg-quiz .tq-opt[aria-pressed="true"] { background: var(--tq-c); color: #fff; text-shadow: 0 1px 2px #0008; }
.tg-quiz .tq-opt[data-right="1"] { outline: 4px solid #facc15; }
.tg-quiz .tq-opt[data-dim="1"] { opacity: 0.45; }
.tg-quiz .tq-team { display: flex; align-items: center; gap: 10px; margin-top: 8px; }
.tg-quiz .tq-team span { flex: 1; font-weight: 700; }
.tg-quiz .tq-row { display: flex; gap: 10px; padding: 6px 4px; border-bottom: 1px solid #ffffff22; }
.tg-quiz .tq-row[data-me="1"] { background: #facc1533; border-radius: 8px; }
.tg-quiz .tq-row .tq-place { width: 32px; font-weight: 800; color: #facc15; }
.tg-quiz .tq-row .tq-name { flex: 1; }
.tg-quiz .tq-row .tq-score { font-weight: 800; }
`;

function styles() {
  ensureStyles();
  addStyleOnce(STYLE_ID, CSS);
}

export function mount(el, ctx) {
  styles();
  const t = ctx.t;
  let view = null;
  const { prize, status, clock, msg, send } = viewLines(ctx);
  // a tap's answer belongs to its question: the next question (or step) starts with an empty line
  const newStep = stepClears(msg);
  const joinBtn = h('button', { text: t('Join the quiz'), on: { click: () => send({ action: 'join', name: ctx.name }, joinBtn, t('You are in the quiz.')) } });

  // teams
  const myTeam = h('p', { className: 'note' });
  const teamName = h('input', { type: 'text', maxLength: 24, placeholder: t('Team name'), attrs: { 'aria-label': t('Team name') } });
  const createBtn = h('button', { type: 'button', text: t('Create team') });
  createBtn.addEventListener('click', async () => {
    const r = await send({ action: 'team-create', name: teamName.value }, createBtn, t('Team created.'));
    if (r?.ok) teamName.value = '';
  });
  const teamList = h('div');
  const teamsBox = h('div', { hidden: true }, h('p', { text: t('Create a team or join one before this ends.') }), myTeam, h('div', { className: 'tg-row' }, teamName, createBtn), teamList);
  const teams = keyed(teamList);

  // the question
  const qHead = h('p', { className: 'note' });
  // the question and its answers read in their own direction, whatever the wall's language
  const qText = h('p', { className: 'tq-q', dir: 'auto' });
  const optBox = h('div');
  const answerLine = h('p', { className: 'tg-big tq-result' });
  const questionBox = h('div', { hidden: true }, qHead, qText, optBox, answerLine);
  const opts = keyed(optBox);

  // the board
  const boardHead = h('h3');
  const winners = h('p', { className: 'note' });
  const rowsBox = h('div');
  const boardBox = h('div', { hidden: true }, boardHead, winners, rowsBox);
  const rows = keyed(rowsBox);

  const root = h('section', { className: 'card tg tg-quiz' }, h('h2', { text: t('Pub Quiz') }), prize, status, clock, joinBtn, teamsBox, questionBox, boardBox, msg);
  el.appendChild(root);
  const timer = countdown(clock);

  const answer = async (key, button) => {
    if (!view || view.phase !== 'question' || !view.joined || view.mine) return;
    const asked = view;
    const r = await send({ action: 'answer', key }, button, t('Answer sent.'));
    // lock the options at once; the wall's next view says the same
    if (r?.ok && view === asked) api.update({ ...asked, mine: key });
  };

  const api = {
    update(v) {
      if (!v) return;
      view = v;
      const step = v.step;
      newStep(`${step}|${v.round}|${v.questionNumber ?? v.number}`);
      const teamsOn = v.mode === 'teams';
      setText(prize, v.prize ? t('Prize: {prize}', { prize: v.prize }) : '');

      let line = '';
      if (v.kicked) line = t('The host took you out of the quiz.');
      else if (v.paused) line = t('Paused');
      else if (step === 'lobby' || step === 'teams') line = v.joined ? t('The quiz starts soon') : v.canJoin ? t('Tap Join the quiz to play') : '';
      else if (step === 'ready') line = t('Round {n}: {subject}', { n: v.round, subject: v.subject ?? '' });
      else if (step === 'results') line = t('Final scores');
      else if (step === 'board') line = t('Scores after round {n}', { n: v.round });
      else if (!v.joined && (step === 'question' || step === 'reveal')) line = t('Watch the quiz on the screen');
      setText(status, line);
      timer.set(['lobby', 'teams', 'question', 'reveal', 'board'].includes(step) ? v.remainMs : 0, !v.paused);
      show(joinBtn, !!v.canJoin);

      // teams
      const forming = teamsOn && v.joined && (step === 'lobby' || step === 'teams');
      show(teamsBox, forming);
      setText(myTeam, v.teamName ? t('Your team: {name}', { name: v.teamName }) : '');
      teams(forming ? v.teams ?? [] : [], (x) => x.id, (x) => {
        const b = h('button', { type: 'button', text: t('Join') });
        b.addEventListener('click', () => send({ action: 'team-join', teamId: x.id }, b, t('You joined the team.')));
        return h('div', { className: 'tq-team' }, h('span', { dir: 'auto' }), b);
      }, (row, x) => {
        setText(row.firstChild, `${x.name}   ${x.filled}/${v.teamSize}`);
        const mine = x.id === v.teamId;
        setText(row.lastChild, mine ? t('Your team') : t('Join'));
        enable(row.lastChild, !mine && x.filled < v.teamSize);
      });

      // question and reveal
      const asking = (step === 'question' || step === 'reveal') && !!v.question;
      show(questionBox, asking);
      if (asking) {
        setText(qHead, `${v.subject ? `${v.subject} · ` : ''}${t('Question {n} of {count}', { n: v.questionNumber, count: v.count })}`);
        setText(qText, v.question);
        const shown = step === 'reveal';
        const open = step === 'question' && v.joined && !v.mine && !v.paused;
        opts(v.options ?? [], (o) => o.key, (o) => {
          const b = h('button', { className: 'tq-opt', type: 'button' }, h('span', { className: 'tq-key' }), h('span', { className: 'tq-text', dir: 'auto' }), h('span', { className: 'tq-votes' }));
          b.addEventListener('click', () => answer(o.key, b));
          return b;
        }, (b, o) => {
          b.style.setProperty('--tq-c', o.color);
          const [key, text, votes] = b.children;
          setText(key, o.key);
          setText(text, o.text);
          setText(votes, shown && typeof o.votes === 'number' ? String(o.votes) : '');
          setAttr(b, 'aria-pressed', v.mine === o.key);
          b.dataset.right = shown && v.correct === o.key ? '1' : '0';
          b.dataset.dim = shown && v.correct !== o.key ? '1' : '0';
          enable(b, open);
        });
        let a = '';
        if (shown && v.joined) a = v.right ? t('Right! Score: {score}', { score: v.score ?? 0 }) : t('Not this time. Score: {score}', { score: v.score ?? 0 });
        else if (v.mine) a = teamsOn ? t('Your team has answered') : t('Your answer is in');
        else if (v.joined && teamsOn && !v.teamId) a = t('Ask the host to put you in a team');
        setText(answerLine, a);
      }

      // board and results
      const ranking = step === 'board' || step === 'results';
      show(boardBox, ranking);
      if (ranking) {
        setText(boardHead, step === 'results' ? t('Final scores') : t('Round {n} of {of}', { n: v.round, of: v.rounds }));
        let w = '';
        if (step === 'board') w = v.roundWinners?.length ? t('Round winners: {names}', { names: v.roundWinners.join(', ') }) : t('No points this round');
        else w = v.winners?.length ? t('Winners: {names}', { names: v.winners.join(', ') }) : t('No winner');
        setText(winners, w);
      }
      rows(ranking ? v.board ?? [] : [], (r) => `${r.place}|${r.name}`, () => h('div', { className: 'tq-row' }, h('span', { className: 'tq-place' }), h('span', { className: 'tq-name', dir: 'auto' }), h('span', { className: 'tq-score' })), (e, r) => {
        const [place, name, score] = e.children;
        setText(place, String(r.place));
        setText(name, r.name);
        setText(score, String(r.score));
        e.dataset.me = r.me ? '1' : '0';
      });
    },
    unmount() { timer.stop(); root.remove(); },
  };
  return api;
}
