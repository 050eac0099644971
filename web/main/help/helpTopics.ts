// The one table of short explanations of the application. The tutorial tour takes its steps' words
// from it, and the chat assistant receives all of it, in this order, so that both explain the
// application in the same words.

export interface HelpTopic {
  readonly id: string;
  readonly title: string;
  readonly body: string;
}

export const HELP_TOPICS: readonly HelpTopic[] = Object.freeze([
  {
    id: "cases",
    title: "Cases are parts of your life",
    body: "Work, home, the band — one case holds one part. Right-click a case to rename it, delete it, or make it the starred one that feeds your morning brief.",
  },
  {
    id: "ranked",
    title: "Ranked is hand-written",
    body: "Type in the box at the bottom and it is added exactly as you typed it. Nothing rewrites, splits or re-scores it. Press + Task to jump to that box.",
  },
  {
    id: "sections",
    title: "Sections group the list",
    body: "Press + Section in the bar above the list. It drops in a heading already in rename, so you type the name and press Enter. Drag a heading and the whole section moves with it.",
  },
  {
    id: "autosort",
    title: "Auto-sort and Sort by rank",
    body: "Auto-sort keeps un-dragged tasks in ranked order; turn it off and the list stays in your order. The ⋯ menu has a one-off Sort by rank.",
  },
  {
    id: "flags",
    title: "Flags mark what matters",
    body: "Right-click a task, or use the ⚑ button on its row, to cycle !, !! and !!!. Flags show in front of the title.",
  },
  {
    id: "project",
    title: "Open project for the detail",
    body: "Left-click a task to reveal its bar, then Open project. The right panel holds that task alone: the next step, a checklist, and long notes.",
  },
  {
    id: "today",
    title: "Today plans your day",
    body: "The right panel shows today as an hour grid. Drag a task onto an hour and it becomes a 30-minute block you can move. Planning a time is not the same as a due date.",
  },
  {
    id: "chat",
    title: "Chat is where I help",
    body: "Everything I do happens here: dumping a mess of thoughts into real tasks, answering questions about your list, and explaining the app. Ranked stays yours alone.",
  },
  {
    id: "brief",
    title: "The brief owns your login",
    body: "Yoxel opens at login with the few things that matter, then gets out of the way. The starred case feeds it; open it any time from the sidebar.",
  },
  {
    id: "recent",
    title: "Nothing lands without you",
    body: "Anything I suggest waits in Recently Added until you accept it. I never quietly put words in your list.",
  },
  {
    id: "skins",
    title: "Make it yours",
    body: "Settings has six skins — Daylight is the bright default, Editorial the dark one — plus zoom with Ctrl+= and Ctrl+-, and a replay of this tour.",
  },
].map((topic) => Object.freeze(topic)));

/** The topic with this id, or undefined. */
export const helpTopic = (id: string): HelpTopic | undefined => HELP_TOPICS.find((t) => t.id === id);
