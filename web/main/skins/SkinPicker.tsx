// The skin picker: one card per skin, each with a swatch of its colours, its name and its note.
import type { CSSProperties } from "react";
import { useStore } from "../data/store";
import { writeSetting } from "../preferences/settingsWrites";
import { SKINS } from "./skins";

export function SkinPicker() {
  const current = useStore((s) => s.settings.skin);
  const choose = (skin: (typeof SKINS)[number]["id"]) => {
    writeSetting("skin", skin);
    document.documentElement.setAttribute("data-skin", skin);
  };
  return (
    <div role="radiogroup" aria-label="Skin" className="vl-skin-grid">
      {SKINS.map((skin) => {
        const on = skin.id === current;
        const swatch = {
          "--sk-bg": skin.swatch.bg,
          "--sk-text": skin.swatch.text,
          "--sk-accent": skin.swatch.accent,
          "--sk-hair": skin.swatch.hair,
        } as CSSProperties;
        return (
          <button
            key={skin.id}
            type="button"
            role="radio"
            aria-checked={on}
            className={`vl-skin-card${on ? " vl-skin-card-on" : ""}`}
            onClick={() => choose(skin.id)}
          >
            <span className="vl-skin-swatch" style={swatch} aria-hidden="true">
              <span className="vl-skin-swatch-line" />
              <span className="vl-skin-swatch-line is-short" />
              <span className="vl-skin-swatch-mark" />
            </span>
            <span className="vl-skin-name">{skin.name}</span>
            <span className="vl-skin-note">{skin.note}</span>
          </button>
        );
      })}
    </div>
  );
}
