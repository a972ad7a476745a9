<?php
// A million dates made from calendar fields and written as SQL text.
for ($i = 0; $i <= 999; $i++)
    for ($j = 0; $j <= 999; $j++)
        echo date('Y-m-d H:i:s', mktime(0, $i, $j, 1, 1, 2001)), "\n";
