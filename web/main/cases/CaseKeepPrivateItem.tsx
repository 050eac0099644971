// The menu entry that keeps a whole case away from the AI, or lets the AI see it again.
import { MenuItem } from "../ui/ContextMenu";
import type { Case } from "../data/records";
import { toggleCasePrivate } from "./caseActions";

export interface CaseKeepPrivateItemProps {
  caseRecord: Case;
  /** Runs after the change is stored (the caller reloads its cases). */
  onDone: () => Promise<void> | void;
  /** Runs when the entry is chosen, before the change (a menu closes itself here). */
  onChosen?: () => void;
}

export function CaseKeepPrivateItem({ caseRecord, onDone, onChosen }: CaseKeepPrivateItemProps) {
  const choose = () => {
    onChosen?.();
    toggleCasePrivate(caseRecord, onDone).catch((error) => console.error("cases: could not change keep private", error));
  };
  return caseRecord.keepPrivate ? (
    <MenuItem onSelect={choose} detail="AI can see this case again.">
      Stop keeping private
    </MenuItem>
  ) : (
    <MenuItem onSelect={choose} detail="AI never sees anything in it.">
      Keep private
    </MenuItem>
  );
}
