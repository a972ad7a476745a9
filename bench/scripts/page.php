<table>
<?php
// An html page: a table of 10,000 rows made by a loop.
for ($i = 1; $i <= 10000; $i++) {
    echo "<tr><td>$i</td><td>row $i</td></tr>\n";
}
?></table>
