import React, { useEffect, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke } from '../common/invoke.js';

function App() {
  const [version, setVersion] = useState('');
  useEffect(() => {
    invoke('app_version').then(setVersion, () => setVersion(''));
  }, []);
  return <div className="app-version">{version}</div>;
}

createRoot(document.getElementById('root')).render(<App />);
