// An image in the web view's language: a "_ru" path is shown as its "_en"
// twin on an English system, and falls back to the given path when that fails.
import React, { useState } from 'react';
import { localizedImagePath } from './academyLogic.js';

export default function LocalizedImage({ src, alt, className }) {
  const [shown, setShown] = useState(() => localizedImagePath(src, globalThis.navigator?.language));
  return (
    <img
      src={shown}
      alt={alt}
      className={className}
      onError={() => {
        if (shown.includes('_en') && shown !== src) setShown(src);
      }}
    />
  );
}
