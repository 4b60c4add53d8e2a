<div class="feed">
<h3><a href="~~~FeedLink~~~">~~~FeedTitle~~~</a></h3>
<ul>
~~~BeginItemsRecord~~~
<li><a href="~~~ItemLink~~~">~~~ItemTitle~~~</a> <small>~~~ItemPubShortDate~~~</small></li>
~~~EndItemsRecord~~~
</ul>
</div>
