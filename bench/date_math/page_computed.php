<?php
// The page of cache_hit computed 200 times.
require __DIR__ . '/page.inc.php';
for ($i = 1; $i <= 200; $i++)
    $page = page();
echo $page;
